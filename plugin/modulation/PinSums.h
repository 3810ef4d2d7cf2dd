#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

// The audio-thread sums of a modulation input over the source list it was handed, kept free of the GUI
// so the hand-off can run under ThreadSanitizer. Pin is the pin type; it offers getValue,
// getValueForVoice, isMono, setValue, setVoiceValue, getPreviousValue and, to this struct only,
// storePreviousValue, getVoicePreviousValue, storeVoicePreviousValue and markChanged.
struct PinSums
{
    template <typename Pin>
    static void updateMono(Pin& pin, const std::vector<Pin*>& sources, bool muted) noexcept
    {
        float sum = 0.0f;
        if (!muted)
            for (const Pin* source : sources)
                sum += source->getValue();

        pin.setValue(sum);
        // A NaN previous value counts as not 0.
        if (sum == 0.0f && !(pin.getPreviousValue() == 0.0f))
            pin.markChanged();
        pin.storePreviousValue(sum);
    }

    template <typename Pin>
    static void updateVoice(Pin& pin, const std::vector<Pin*>& sources, bool muted, int voice) noexcept
    {
        if (pin.isMono())
            return;
        voice = std::clamp(voice, 0, Pin::numVoices - 1);

        // Each source's mono flag is read now, so a source switched to mono feeds its mono value at once.
        float sum = 0.0f;
        if (!muted)
            for (const Pin* source : sources)
                sum += source->getValueForVoice(voice);

        pin.setVoiceValue(sum, voice);
        // Unordered (NaN) counts as different.
        if (!(sum == pin.getVoicePreviousValue(voice)))
            pin.markChanged();
        pin.storeVoicePreviousValue(voice, sum);
    }

    // True when the voice's sum and previous value are both +0: what updateVoice writes for a pin without
    // sources, so it would change nothing (a mono pin, which updateVoice skips, included).
    template <typename Pin> static bool holdsVoiceZero(const Pin& pin, int voice) noexcept
    {
        voice = std::clamp(voice, 0, Pin::numVoices - 1);
        return std::bit_cast<std::uint32_t>(pin.getVoiceSum(voice)) == 0u &&
               std::bit_cast<std::uint32_t>(pin.getVoicePreviousValue(voice)) == 0u;
    }
};
