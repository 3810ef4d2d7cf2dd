#pragma once

#include "synth/QMInstrumentVoice.h"
#include "synth/QMMPEInstrument.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

class LadderVoiceLanes;
class QMPluginProcessor;
class QMTuningManager;

// Owns the note tracker, so that it exists before the synthesiser that listens to it and outlives it.
struct QMInstrumentNoteTracker
{
    std::unique_ptr<QMMPEInstrument> mpeInstrument = std::make_unique<QMMPEInstrument>();
};

// The processor's MPE synthesiser: the voice pool, the MIDI modes, the mod wheel, the note-on
// bookkeeping and the render at 1, 2, 4 or 8 times the host rate.
class QMInstrument : private QMInstrumentNoteTracker, public juce::MPESynthesiser
{
public:
    static constexpr int minimumSubBlock = 32;
    static constexpr int allSoundOffController = 120;

    explicit QMInstrument(QMPluginProcessor& processor);
    ~QMInstrument() override;

    juce::CriticalSection& getVoiceLock() noexcept { return voicesLock; }
    QMMPEInstrument& getMPEInstrument() noexcept { return *mpeInstrument; }

    // Audio thread: renders the block's voices into channels 0 and 1 at the oversampled rate and leaves
    // the buffer at the host rate. Every event of the block is handled in order, its position scaled to
    // the oversampled rate and kept inside the block.
    void renderNextBlockOversampled(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                                    int numSamples);

    // Message thread: prepares the oversamplers of factors 2, 4 and 8 for the host's largest block.
    void prepareOversamplers(int maximumBlockSize);
    float getOversamplerLatency(int factor) const;
    // The latency of the oversampler in use, truncated to whole host samples; 0 at factor 1.
    int getOversamplingLatency() const;

    // MPE zone mode, or legacy mode on one channel (1-16) or on all of them (-1).
    void setMidiMode(bool mpe, int channel);
    void setLegato(bool legato);

    // The voice with the highest note-on stamp, or none; scans without copying or sorting.
    QMInstrumentVoice* getMostRecentVoice() const;
    int getNumActiveVoices() const;
    void resetAllVoices();
    // Ends every note and voice at once with their memory zeroed and empties the oversamplers.
    void clearAllVoices();
    // Audio thread, after a render: the host sample of the block from which All Sound Off left no voice
    // sounding, or -1; asking forgets it.
    int takeSilencedFrom() noexcept { return std::exchange(silencedFrom, -1); }

    void setPlaybackRate(double rate);
    double getPlaybackRate() const noexcept { return playbackRate.load(); }
    float getModWheel() const noexcept { return modWheel.load(std::memory_order_relaxed); }
    std::int64_t getLastNoteOnTime() const noexcept { return lastNoteOnTime.load(std::memory_order_relaxed); }

    void noteAdded(juce::MPENote newNote) override;
    // The voices in turn; in phases (QMInstrumentVoice::beginPhased) when every voice takes part, the
    // sub-block fits the lanes and this CPU runs them.
    void renderNextSubBlock(juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::MPESynthesiser::renderNextSubBlock;
    // Controller 1 is the mod wheel; 120 (All Sound Off) silences at once what 123 (All Notes Off) would
    // release on the same channels.
    void handleController(int midiChannel, int controllerNumber, int controllerValue) override;
    void handleProgramChange(int, int) override {}

    std::atomic<std::uint32_t> noteOnCounter{0};
    std::atomic<bool> legatoMode{false};
    // Set while the processor resizes the pool.
    std::atomic<bool> voiceChangeInProgress{false};
    // The note tracker's one-voice flag.
    std::atomic<bool>& monophonic;
    std::atomic<bool> layerLegato{false};
    // Glide mode of the voices: false = TIME, true = RATE.
    std::atomic<bool> legatoRate{false};
    // 2^((note - 69) / 12) of the last started note: the effects' key tracking reads it.
    std::atomic<float> lastNoteRatio{1.0f};
    // False: the voices render one after the other (the reference the phases must match).
    bool phased = true;
    const LadderVoiceLanes& getLadderLanes() const noexcept { return *ladderLanes; }

private:
    juce::dsp::Oversampling<float>* oversamplerFor(int factor) const;
    // Releases the notes All Notes Off on this channel releases and stops their voices, and the voices
    // still sounding a released note there, without a tail.
    void soundOff(int midiChannel);
    // True when All Notes Off on the message's channel reaches a note on the note's channel: that channel
    // in legacy mode (when it is one the instrument plays), a zone's channels from its master channel.
    bool reaches(int messageChannel, int noteChannel) const;
    // Renders `length` host samples from `start` into `target` (length x factor samples), handling the
    // events of [start, start + length) (with everything before or after the block at its edges).
    void renderScaled(juce::AudioBuffer<float>& target, const juce::MidiBuffer& midi, int start, int length,
                      int factor, bool firstChunk, bool lastChunk);

    QMPluginProcessor& processor;
    QMTuningManager* tuningManager = nullptr;
    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, 3> oversamplers;
    int preparedBlockSize = 0;
    std::atomic<double> playbackRate{44100.0};
    std::atomic<float> modWheel{0.0f};
    std::atomic<std::int64_t> lastNoteOnTime{0};
    std::unique_ptr<LadderVoiceLanes> ladderLanes;
    // Audio thread only: the host sample of the event being handled, and where All Sound Off silenced all.
    int eventPosition = 0;
    int silencedFrom = -1;
};
