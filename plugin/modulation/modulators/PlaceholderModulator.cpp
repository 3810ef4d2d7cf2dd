/*
 * Takes its identity from the type table and carries saved state through by merging. Reading keeps
 * a copy of the element if its type matches the id set in the constructor. Writing lets the base
 * go first and then fills only the gaps from that copy, so current values win over restored ones.
 */
#include "modulation/modulators/PlaceholderModulator.h"

#include "modulation/modulators/ModulatorTypeTable.h"

namespace
{
// Written by the frame or by the base; never copied back from the restored element.
bool isWrittenElsewhere(const juce::Identifier& attribute)
{
    // These are held back even when the element lacks them after the base has written, since
    // filling the gap would bring back an outdated value.
    for (const char* own : {"type", "disabled", "index", "bipolar", "tempoSync", "minimized"})
        if (attribute.toString() == own)
            return true;
    return false;
}

bool isControlList(const juce::String& tag)
{
    return tag == "sliders" || tag == "buttons" || tag == "combos";
}

constexpr float iconInset = 10.0f;
constexpr float iconStroke = 8.0f;
} // namespace

// The type is taken from the found row rather than from the argument, so an out-of-range number
// becomes 10 and agrees with the id, name and output count.
PlaceholderModulator::PlaceholderModulator(ModulationManager& m, ModulationComponent* f, int t)
    : Modulator(m, f), type(ModulatorTypeTable::find(t).type),
      numOutputs(ModulatorTypeTable::find(t).numOutputs)
{
    const auto& entry = ModulatorTypeTable::find(type);
    id = entry.id;
    name = entry.name;
    setNumOutputSlots(numOutputs);
    icon = std::make_unique<juce::DrawableImage>(createIcon(juce::Colours::white));
    if (entry.monoOnly)
        removeMonoPolyButton();
    setMinimised(false, false);
    applyColours();
}

juce::Image PlaceholderModulator::createIcon(juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, iconSize, iconSize, true);
    juce::Graphics g(image);
    g.setColour(colour);
    // The stroke is centred on the ellipse's edge: an inset of 10 and a width of 8 leave 6 px
    // clear on each side.
    g.drawEllipse(juce::Rectangle<float>((float)iconSize, (float)iconSize).reduced(iconInset), iconStroke);
    return image;
}

// An element of another type leaves an earlier copy in place, while the base reads the element in
// either case.
void PlaceholderModulator::readFromXml(juce::XmlElement& element)
{
    // Only this type's own element holds content that belongs to it; another type's is not carried over.
    if (element.getStringAttribute("type") == id)
        restored = std::make_unique<juce::XmlElement>(element);
    Modulator::readFromXml(element);
}

void PlaceholderModulator::writeToXml(juce::XmlElement& element)
{
    // This must come first, because the checks below decide what to add by looking at what is
    // already in the element.
    Modulator::writeToXml(element);
    if (restored == nullptr)
        return;

    for (int i = 0; i < restored->getNumAttributes(); ++i)
    {
        const juce::Identifier attribute(restored->getAttributeName(i));
        if (!isWrittenElsewhere(attribute) && !element.hasAttribute(attribute.toString()))
            element.setAttribute(attribute, restored->getAttributeValue(i));
    }

    for (auto* child : restored->getChildIterator())
    {
        const auto tag = child->getTagName();
        // Restored outputs are never merged back; whatever the base did or did not write stands.
        if (tag == "outputs")
            continue;
        if (!isControlList(tag))
        {
            // The parent element takes ownership of its children, so it gets a copy and the
            // restored element stays whole for the next save.
            element.addChildElement(new juce::XmlElement(*child));
            continue;
        }
        // Entries of controls this type does not have yet go back after the ones it wrote.
        auto* list = element.getChildByName(tag);
        if (list == nullptr)
            list = element.createNewChildElement(tag);
        for (auto* entry : child->getChildIterator())
        {
            // If AMP and RATE were restored and only AMP has been written, just RATE is appended.
            // Added entries count in the search as well, so a repeated name goes in once, while
            // nameless entries are always added.
            const auto key = entry->getStringAttribute("name");
            if (key.isEmpty() || list->getChildByAttribute("name", key) == nullptr)
                list->addChildElement(new juce::XmlElement(*entry));
        }
    }
}
