#pragma once

#include "synth/QMInstrumentVoice.h"
#include "synth/QMMPEInstrument.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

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
    // All Sound Off fades what it silences over this long instead of cutting it, so that nothing clicks.
    static constexpr double silenceFadeSeconds = 0.003;
    static constexpr int maxFadingVoices = 32;
    static constexpr int maxOutputSilences = 16;

    // Where All Sound Off left nothing sounding, in host samples of the last rendered block: from `fadeFrom`
    // what follows the voices fades to silence, and from `silent` on it may forget what it holds (the
    // voices' fades and the oversampler are through by then).
    struct OutputSilence
    {
        enum Kind
        {
            fadeFrom,
            silent
        };
        int position;
        Kind kind;
    };

    explicit QMInstrument(QMPluginProcessor& processor);
    ~QMInstrument() override;

    juce::CriticalSection& getVoiceLock() noexcept { return voicesLock; }
    QMMPEInstrument& getMPEInstrument() noexcept { return *mpeInstrument; }

    // Audio thread: renders the block's voices into channels 0 and 1 at the oversampled rate and leaves
    // the buffer at the host rate. Every event of the block is handled in order, its position scaled to
    // the oversampled rate and kept inside the block.
    void renderNextBlockOversampled(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                                    int numSamples);

    // Message thread: prepares the oversamplers of factors 2, 4 and 8 for the host's largest block, and
    // All Sound Off's fades for the host's rate.
    void prepareOversamplers(int maximumBlockSize, double hostRate);
    // The length of All Sound Off's fades in host samples.
    int getSilenceFadeSamples() const noexcept { return silenceFadeSamples; }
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
    // Ends every note and voice at once with their memory zeroed, empties the oversamplers and drops
    // All Sound Off's fades.
    void clearAllVoices();
    // Audio thread, after a render: the block's output silences, in order.
    std::span<const OutputSilence> getOutputSilences() const noexcept
    {
        return {outputSilences.data(), static_cast<size_t>(numOutputSilences)};
    }

    void setPlaybackRate(double rate);
    double getPlaybackRate() const noexcept { return playbackRate.load(); }
    float getModWheel() const noexcept { return modWheel.load(std::memory_order_relaxed); }
    std::int64_t getLastNoteOnTime() const noexcept { return lastNoteOnTime.load(std::memory_order_relaxed); }

    void noteAdded(juce::MPENote newNote) override;
    // The voices in turn; in phases (QMInstrumentVoice::beginPhased) when every voice takes part, the
    // sub-block fits the lanes and this CPU runs them.
    void renderNextSubBlock(juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::MPESynthesiser::renderNextSubBlock;
    // Controller 1 is the mod wheel; 120 (All Sound Off) fades out within a few milliseconds what 123
    // (All Notes Off) would release on the same channels.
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
    // A voice on its way out after All Sound Off: `done` of `length` samples at the rendering rate.
    struct VoiceFade
    {
        const juce::MPESynthesiserVoice* voice = nullptr;
        int done = 0;
        int length = 0;
    };

    juce::dsp::Oversampling<float>* oversamplerFor(int factor) const;
    // Releases the notes All Notes Off on this channel releases and fades out their voices, and the voices
    // still sounding a released note there, without a tail. When that leaves nothing sounding and the
    // instrument hears the channel, what follows the voices fades out with them and is then silenced.
    void soundOff(int midiChannel);
    // True when the instrument takes channel-wide messages on this channel: one of its legacy channels, or
    // a zone's master channel.
    bool hears(int messageChannel) const;
    // True when All Notes Off on the message's channel reaches a note on the note's channel: that channel
    // in legacy mode (when it is one the instrument plays), a zone's channels from its master channel.
    bool reaches(int messageChannel, int noteChannel) const;
    VoiceFade* fadeOf(const juce::MPESynthesiserVoice* voice) noexcept;
    void fadeOut(juce::MPESynthesiserVoice& voice);
    // Forgets fades of voices that are gone, ended or playing a new note; true when some remain.
    bool pruneFades() noexcept;
    // Adds the voice's next frames, up to the end of its fade, under the fade's gain, and stops it there.
    void renderFading(juce::MPESynthesiserVoice& voice, VoiceFade& fade, juce::AudioBuffer<float>& output,
                      int startSample, int numSamples);
    // The output's silence falls due at host sample `position` of this block: the oversamplers forget.
    void silenceOutputAt(int position);
    // Host samples from `start` before the pending silence, within `length`.
    int samplesBeforeSilence(int start, int length) const noexcept;
    // Renders up to `length` host samples from `start` into `target` (x factor samples), handling the events
    // of [start, start + length) (with everything before or after the block at its edges); stops early
    // where a pending silence falls due and returns the host samples rendered.
    int renderScaled(juce::AudioBuffer<float>& target, const juce::MidiBuffer& midi, int start, int length,
                     int factor, bool firstChunk, bool lastChunk);

    QMPluginProcessor& processor;
    QMTuningManager* tuningManager = nullptr;
    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, 3> oversamplers;
    int preparedBlockSize = 0;
    std::atomic<double> playbackRate{44100.0};
    std::atomic<float> modWheel{0.0f};
    std::atomic<std::int64_t> lastNoteOnTime{0};
    std::unique_ptr<LadderVoiceLanes> ladderLanes;
    // Audio thread only: the host sample of the event being handled, the factor of the block, the host
    // samples rendered so far, All Sound Off's voice fades and the host sample at which the pending silence
    // of the output falls due (or -1), and the block's silences.
    int eventPosition = 0;
    int renderFactor = 1;
    std::int64_t renderedSamples = 0;
    std::array<VoiceFade, maxFadingVoices> fades{};
    std::int64_t silenceDue = -1;
    std::array<OutputSilence, maxOutputSilences> outputSilences{};
    int numOutputSilences = 0;
    int silenceFadeSamples = 1;
    // The frames of a fading voice, before its gain.
    juce::AudioBuffer<float> fadeScratch;
};
