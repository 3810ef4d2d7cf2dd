#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Reading a panel control's saved child: found by its "name", with the -999 / "notfound" sentinels that
// mean an attribute is absent.
class QMParameter;

namespace ControlStateXml
{
constexpr double absentNumber = -999.0;
inline const char* const absentText = "notfound";

// The child of `element` whose "name" equals the control's XML name; nullptr when there is none.
const juce::XmlElement* findChild(const juce::XmlElement& element, const juce::String& xmlName);

// A normalised value (0..1) stored under `attribute`: nothing when it is absent, equals the -999 sentinel,
// is not a number or is not finite; a number outside 0..1 is clamped.
std::optional<float> readNormalisedValue(const juce::XmlElement& child, const juce::String& attribute);

// Writes one "slider" or "button" entry of a panel's saved element: name, value, scaled value, the lock
// and, when not negative, the host automation index.
void writeEntry(juce::XmlElement& parent, const char* tag, const QMParameter& p, int automationIndex);
} // namespace ControlStateXml
