/*
 * Checks a typed preset name rule by rule, the first one broken giving the message, and shortens
 * long names for display.
 */
#include "processor/presets/QMPresetName.h"

namespace
{
constexpr int shownEnds = 20;
} // namespace

juce::String QMPresetName::findProblem(const juce::String& name)
{
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return "Please give the preset a name.";
    if (trimmed.containsAnyOf("/\\"))
        return "A preset name cannot contain \"/\" or \"\\\": it names one file in the presets folder.";
    if (trimmed.startsWithChar('.'))
        return "A preset name cannot begin with a full stop.";
    for (auto p = trimmed.getCharPointer(); !p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return "A preset name cannot contain control characters.";
    // Both limits apply: 100 characters of three bytes each pass the first but make 300 bytes.
    if (trimmed.length() > maximumCharacters || (int)trimmed.getNumBytesAsUTF8() > maximumBytes)
        return "A preset name can be at most " + juce::String(maximumCharacters) + " characters long.";
    return {};
}

juce::String QMPresetName::forMessage(const juce::String& name)
{
    // Up to 41 characters stay whole; 42 become 20, an ellipsis and 20, again 41.
    if (name.length() <= 2 * shownEnds + 1)
        return name;
    return name.substring(0, shownEnds) + juce::String::fromUTF8("\xe2\x80\xa6") +
           name.substring(name.length() - shownEnds);
}
