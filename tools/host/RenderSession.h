#pragma once

#include "WavWriter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

namespace zezi::host
{
/** Drives a prepared plug-in instance block by block as a DAW's audio callback would: a play head at
    120 BPM (or a tempo set) that is playing from sample 0, scheduled MIDI delivered at sample offsets, and
   the host-side bypass (processBlockBypassed) from a chosen block on. Use on the JUCE message thread. */
class RenderSession : private juce::AudioPlayHead
{
public:
    /** Sets the offline flag and prepares the instance; releases it again on destruction. */
    RenderSession(juce::AudioPluginInstance& plugin, double sampleRate, int blockSize, bool offline);
    ~RenderSession() override;

    /** Throws HostError unless the sample rate and block size are ones a session can run at. */
    static void checkSettings(double sampleRate, int blockSize);

    RenderSession(const RenderSession&) = delete;
    RenderSession& operator=(const RenderSession&) = delete;

    /** Adds MIDI to play, time stamps in seconds from the session's start. */
    void schedule(const juce::MidiMessageSequence& sequence);

    /** Adds one MIDI message at a sample position from the session's start. */
    void schedule(const juce::MidiMessage& message, juce::int64 samplePosition);

    /** The play head's tempo from the next block on (120 BPM unless set), as a DAW's tempo at the start of a
        song; positions in beats count at this tempo from sample 0. */
    void setTempo(double bpm) { tempo = bpm; }

    /** Blocks from this one on (counted from 0) are bypassed by the host; -1 never bypasses. */
    void setBypassFromBlock(int block) { bypassFromBlock = block; }

    /** Bypasses the following blocks, or runs them again, as a DAW's bypass button does. */
    void setBypassed(bool shouldBeBypassed) { bypassed = shouldBeBypassed; }

    /** Renders one block of up to blockSize samples into dest, starting at destStart. */
    void renderBlock(juce::AudioBuffer<float>& dest, int destStart, int numSamples);

    /** Renders numBlocks whole blocks and returns them. */
    juce::AudioBuffer<float> renderBlocks(int numBlocks);

    /** Renders the given number of samples in blocks of blockSize, the last one possibly shorter. */
    juce::AudioBuffer<float> renderSamples(juce::int64 numSamples);

    int getNumChannels() const { return numChannels; }
    int getBlockSize() const { return blockSize; }
    double getSampleRate() const { return sampleRate; }
    juce::int64 getSamplePosition() const { return position; }
    int getBlocksRendered() const { return blocksRendered; }

    /** Drops the MIDI not yet delivered and releases every note still held, at the current position. */
    void releaseHeldNotes();

    struct WavRender
    {
        float peak = 0.0f;       // the largest magnitude written
        juce::int64 samples = 0; // frames written, tail included
        bool endsSilent = false; // the tail fell silent before its limit
    };

    /** Level under which the output counts as silent, and for how long it must stay there to end a tail. */
    static constexpr float silenceLevel = 3.1622777e-5f; // -90 dBFS
    static constexpr double silenceSeconds = 0.1;

    /** Renders numSamples block by block straight into a WAV file. With a tail limit above 0 it then
        releases every note and renders on until the output has stayed silent for silenceSeconds, for at
        most maxTailSamples more. Removes the file and throws HostError when writing fails. */
    WavRender renderToWav(juce::int64 numSamples, const juce::File& file,
                          WavWriter::Format format = WavWriter::Format::pcm24,
                          juce::int64 maxTailSamples = 0);

    /** Writes a buffer as a WAV file; throws HostError. */
    static void writeWav(const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& file,
                         WavWriter::Format format = WavWriter::Format::pcm24);

private:
    juce::Optional<PositionInfo> getPosition() const override;
    void collectMidi(int numSamples);

    juce::AudioPluginInstance& plugin;
    double sampleRate;
    int blockSize;
    int numChannels = 0;
    double tempo = 120.0;
    int bypassFromBlock = -1;
    bool bypassed = false;
    juce::int64 position = 0;
    int blocksRendered = 0;
    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer midi;
    std::vector<std::pair<juce::int64, juce::MidiMessage>> pending;
    std::size_t nextPending = 0;
};
} // namespace zezi::host
