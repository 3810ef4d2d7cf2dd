#pragma once

#include "synth/QMInstrumentVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

class QMPluginProcessor;

// The processor's MPE synthesiser. It renders the voices, guarded by the voice lock, at the
// oversampled rate that the processor's factor selects.
class QMInstrument : public juce::MPESynthesiser
{
public:
    explicit QMInstrument(QMPluginProcessor& processor);
    ~QMInstrument() override;

    juce::CriticalSection& getVoiceLock() noexcept { return voicesLock; }

    // Audio thread: renders all active voices into channels 0 and 1 at the host rate.
    void renderNextBlockOversampled(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples);

    // Prepares the oversamplers of factors 2, 4 and 8 for the host's maximum block size.
    void prepareOversamplers(int maximumBlockSize);
    float getOversamplerLatency(int factor) const;

    // The voice with the highest note-on stamp, or none; scans without allocating.
    QMInstrumentVoice* getMostRecentVoice() const;

    void setPlaybackRate(double rate);
    double getPlaybackRate() const noexcept { return playbackRate.load(); }

    std::atomic<std::uint32_t> noteOnCounter{0};
    std::atomic<bool> legatoMode{false};
    std::atomic<bool> voiceChangeInProgress{false};
    std::atomic<bool> monophonic{false};
    std::atomic<bool> layerLegato{false};

private:
    QMPluginProcessor& processor;
    std::atomic<double> playbackRate{44100.0};
    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, 3> oversamplers;
    std::atomic<bool> oversamplersPrepared{false};
};
