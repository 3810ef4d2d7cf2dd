#pragma once

#include "PluginHost.h"

#include <optional>

namespace zezi::host
{
/** The JSON reports of the info and text commands, as juce::var trees ready for juce::JSON. */
class PluginReport
{
public:
    /** Name, vendor, category, version, latency, buses, the plug-in's own parameters and, apart from them,
        the parameters the wrapper adds (bypass, MIDI controller emulation). */
    static juce::var describePlugin(PluginHost& host);

    /** One parameter's text for a normalised value and/or the value the plug-in parses from a text. */
    static juce::var describeText(PluginHost& host, const juce::String& parameterName,
                                  std::optional<float> normalisedValue, std::optional<juce::String> text);

    /** Indented JSON text of a report, ending with a new line. */
    static juce::String toJson(const juce::var& report);
};
} // namespace zezi::host
