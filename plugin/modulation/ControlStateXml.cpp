/*
 * Finds, reads and writes the saved XML entries of panel controls, matching a control to its entry
 * by the "name" attribute that writeEntry sets from the parameter's XML key.
 */
#include "modulation/ControlStateXml.h"

#include "gui/controls/QMParameterLabel.h"
#include "processor/parameters/QMParameter.h"
#include "processor/state/QMXmlReader.h"

namespace ControlStateXml
{
const juce::XmlElement* findChild(const juce::XmlElement& element, const juce::String& xmlName)
{
    return element.getChildByAttribute("name", xmlName);
}

std::optional<float> readNormalisedValue(const juce::XmlElement& child, const juce::String& attribute)
{
    if (!child.hasAttribute(attribute))
        return std::nullopt;
    const auto text = child.getStringAttribute(attribute);
    if (!QMParameterLabel::isNumberText(text))
        return std::nullopt;
    const double v = text.getDoubleValue();
    // Checked before the clamp, which would otherwise turn the sentinel -999 into a valid 0. A
    // stored 1.7 comes back as 1.
    if (v == absentNumber)
        return std::nullopt;
    return (float)juce::jlimit(0.0, 1.0, v);
}

void writeEntry(juce::XmlElement& parent, const char* tag, const QMParameter& p, int automationIndex)
{
    auto* entry = parent.createNewChildElement(tag);
    entry->setAttribute("name", p.xmlKey);
    entry->setAttribute("value", (double)p.getValue());
    entry->setAttribute("scaledValue", QMXmlReader::finiteNumber(p.getScaledValue()));
    // The lock is written only when set, so a missing attribute stands for unlocked. Index 0 is
    // written, -1 is not.
    if (p.isLocked())
        entry->setAttribute("locked", 1);
    if (automationIndex >= 0)
        entry->setAttribute("automationIndex", automationIndex);
}
} // namespace ControlStateXml
