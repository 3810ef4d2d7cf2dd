#pragma once

#include <juce_core/juce_core.h>

// A preset's name is the name of its file inside its family's folder, never a path. Every family's
// "Save Preset As" checks the name the user typed here before anything is written.
namespace QMPresetName
{
// Longer names are refused: with the extension they must stay within the file system's name limit.
inline constexpr int maximumCharacters = 100;
inline constexpr int maximumBytes = 200;

// Why the name cannot name a preset file; empty when it can. Leading and trailing blanks are ignored.
juce::String findProblem(const juce::String& name);

// The name as a message shows it: long names keep their start and end, so an alert stays narrow.
juce::String forMessage(const juce::String& name);

// The order every list of presets shows names in: numbers by their value ("Loop 5" before "Loop 10"),
// letters without regard to case. Negative, zero or positive, as juce::String's comparisons.
inline int compareForListing(const juce::String& a, const juce::String& b)
{
    return a.compareNatural(b, false);
}
} // namespace QMPresetName
