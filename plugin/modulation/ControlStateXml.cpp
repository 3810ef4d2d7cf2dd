#include "modulation/ControlStateXml.h"

#include "gui/controls/QMParameterLabel.h"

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
    if (v == absentNumber)
        return std::nullopt;
    return (float)juce::jlimit(0.0, 1.0, v);
}
} // namespace ControlStateXml
