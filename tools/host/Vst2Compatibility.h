#pragma once

namespace zezi::host
{
/** Checks the VST 2 headers this host was built with against what JUCE's VST 2 hosting assumes of them. */
class Vst2Compatibility
{
public:
    /** JUCE allocates a speaker arrangement as sizeof(VstSpeakerArrangement) plus the speakers beyond eight;
        headers that declare the speaker list as a flexible array make it write past the block. */
    static bool speakerArrangementsHaveRoom();
};
} // namespace zezi::host
