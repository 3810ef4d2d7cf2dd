#include "modulation/ControlStateXml.h"

#include <cmath>

namespace ControlStateXml
{
const juce::XmlElement* findChild(const juce::XmlElement& element, const juce::String& xmlName)
{
    return element.getChildByAttribute("name", xmlName);
}

namespace
{
bool startsWithNumber(const juce::String& text)
{
    auto p = text.trim().getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == '.')
        ++p;
    return juce::CharacterFunctions::isDigit(*p);
}
} // namespace

std::optional<float> readNormalisedValue(const juce::XmlElement& child, const juce::String& attribute)
{
    if (!child.hasAttribute(attribute))
        return std::nullopt;
    const auto text = child.getStringAttribute(attribute);
    if (!startsWithNumber(text))
        return std::nullopt;
    const double v = text.getDoubleValue();
    if (!std::isfinite(v) || v == absentNumber)
        return std::nullopt;
    return (float)juce::jlimit(0.0, 1.0, v);
}
} // namespace ControlStateXml
