#pragma once

#include "BankPhrase.h"
#include "PluginHost.h"

namespace zezi::bank
{
/** A category's phrase played through the loaded plug-in as a DAW plays it (blocks of 512 at 48 kHz). */
struct BankRender
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;
    // Kept after the last note-off for the measures: the release is part of the sound.
    static constexpr double releaseSeconds = 1.5;
    // The output counts as ended once it has stayed below this for a second.
    static constexpr double silenceDb = -90.0;

    // The phrase and its first releaseSeconds after the last note-off; with keepTail, all that was rendered.
    juce::AudioBuffer<float> audio;
    double tailSeconds = -1.0;  // from the last note-off until the output ended; -1 when not in time
    juce::int64 endSample = -1; // where the output ended, from the start; -1 when not in time

    /** Renders the phrase; with maxTailSeconds > 0 plays on until the output ends or that time passed. The
        host's play head runs at bpm, in blocks of `block` samples. */
    static BankRender play(zezi::host::PluginHost& host, const BankPhrase& phrase, double maxTailSeconds,
                           bool keepTail = false, double bpm = 120.0, int block = blockSize);
};
} // namespace zezi::bank
