#include "effects/types/PlaceholderEffect.h"

#include "effects/EffectTypeTable.h"

namespace
{
// What the frame and the base write themselves; a stored copy of these would be stale.
bool isOwnAttribute(const juce::String& name)
{
    for (const char* own : {"index", "tempoSync", "minimized", "type", "disabled", "normalizedGain"})
        if (name == own)
            return true;
    return false;
}
} // namespace

PlaceholderEffect::PlaceholderEffect(EffectRow* r, EffectComponent* f, int number)
    : Effect(r, f), typeNumber(number)
{
    const auto& entry = EffectTypeTable::find(number);
    typeNumber = entry.number;
    finishPanel();
    id = entry.id;
    category = entry.category;
    displayName = entry.title;
    helpText =
        juce::String(entry.title) + ": not available in this version; the effect passes its input through.";
    updateParameters();
}

void PlaceholderEffect::writeToXml(juce::XmlElement& element)
{
    if (given == nullptr)
    {
        Effect::writeToXml(element);
        return;
    }
    for (int i = 0; i < given->getNumAttributes(); ++i)
        if (!isOwnAttribute(given->getAttributeName(i)))
            element.setAttribute(given->getAttributeName(i), given->getAttributeValue(i));
    element.setAttribute("type", id);
    if (!isEnabled())
        element.setAttribute("disabled", 1);
    for (const auto* child : given->getChildIterator())
        element.addChildElement(new juce::XmlElement(*child));
    element.setAttribute("normalizedGain", (double)getFaderValue());
}

void PlaceholderEffect::readFromXml(juce::XmlElement& element)
{
    const bool ownType = element.getStringAttribute("type") == id;
    Effect::readFromXml(element);
    // Another type's element is no state of this one: only what the base carried over stays.
    given = ownType ? std::make_unique<juce::XmlElement>(element) : nullptr;
}
