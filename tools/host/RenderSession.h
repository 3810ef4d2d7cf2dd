#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

namespace zezi::host
{
/** Drives a prepared plug-in instance block by block as a DAW's audio callback would: a play head at
    120 BPM that is playing from sample 0, scheduled MIDI delivered at sample offsets, and the host-side
    bypass (processBlockBypassed) from a chosen block on. Use on the JUCE message thread. */
class RenderSession : private juce::AudioPlayHead
{
public:
    /** Sets the offline flag and prepares the instance; releases it again on destruction. */
    RenderSession(juce::AudioPluginInstance& plugin, double sampleRate, int blockSize, bool offline);
    ~RenderSession() override;

    RenderSession(const RenderSession&) = delete;
    RenderSession& operator=(const RenderSession&) = delete;

    /** Adds MIDI to play, time stamps in seconds from the session's start. */
    void schedule(const juce::MidiMessageSequence& sequence);

    /** Adds one MIDI message at a sample position from the session's start. */
    void schedule(const juce::MidiMessage& message, juce::int64 samplePosition);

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

    /** Renders the given number of samples block by block straight into a 32-bit float WAV file and
        returns the largest magnitude written; removes the file and throws HostError when writing fails. */
    float renderToWav(juce::int64 numSamples, const juce::File& file);

    /** Writes a buffer as a 32-bit float WAV file; throws HostError. */
    static void writeWav(const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& file);

private:
    juce::Optional<PositionInfo> getPosition() const override;
    void collectMidi(int numSamples);

    juce::AudioPluginInstance& plugin;
    double sampleRate;
    int blockSize;
    int numChannels = 0;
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
