#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

// Base of the instrument's voices: the voice record the processor and the instrument read.
class QMInstrumentVoice : public juce::MPESynthesiserVoice
{
public:
    QMInstrumentVoice() = default;

    int voiceIndex = 0;
    bool legato = false;
    // Note-on stamp of the instrument's counter; the most recent voice has the highest.
    std::atomic<std::uint32_t> noteOnStamp{0};

    // Re-reads the voice's parameters and resets its sound-producing state (offline reset).
    virtual void resetVoice() {}
};
