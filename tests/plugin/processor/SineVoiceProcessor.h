/*
 * Builds a predictable sound source for processor tests and measures what comes out. The processor
 * swaps the instrument's voices for four sine voices, and a run prepares a processor, feeds it
 * fixed-size blocks and appends both output channels to growing vectors. The frequency and peak
 * measurements read those vectors, so their times count from the first sample of the run, across
 * several render calls.
 */
#pragma once

#include "plugin/processor/MasterEnvelopeSettings.h"
#include "modulation/ModulationManager.h"
#include "processor/ZeziAudioProcessor.h"
#include "synth/QMInstrument.h"
#include "synth/QMInstrumentVoice.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <utility>
#include <vector>

// A test voice: a sine at the tuned frequency through the amplitude envelope and the velocity gain.
class SineTestVoice : public QMInstrumentVoice
{
public:
    static constexpr float level = 0.25f;

    SineTestVoice(QMPluginProcessor& p, int index) : QMInstrumentVoice(p, index)
    {
        envelope.setAttackTime(0.002f);
        envelope.setDecayTime(0.002f);
        envelope.setReleaseTime(0.004f);
        envelope.setSustainLevel(1.0f);
        envelope.sustain.reset();
    }

    StereoFrame renderNextFrame() override
    {
        // A finished voice returns silence before it touches modulation, glide or phase.
        if (finished)
            return {};
        // Modulation comes first, so that changed parameters are in place before this frame's
        // pitch and envelope are computed.
        if (modulationManager->tickVoice(voiceRecord, voiceIndex))
            updateParameters();
        if (envelope.done)
        {
            finished = true;
            return {};
        }
        if (legato)
        {
            // The glide has to move the base frequency before the phase step below reads the tuned
            // frequency.
            baseFrequency = glide.getNextValue();
            notePitchbendChanged();
            if (isActive() && currentlyPlayingNote.keyState == juce::MPENote::off)
                idle = true;
        }
        // Phase counts cycles, not radians: 480 Hz at 48000 samples per second adds 0.01 per
        // frame.
        phase += static_cast<double>(getTunedFrequency()) / envelope.spu();
        // Subtracting the floor keeps the phase in [0, 1) even if a step exceeds one cycle, and
        // keeps its precision over long notes.
        phase -= std::floor(phase);
        const float e = envelope.process() * velocityGain.getNextValue();
        const auto s =
            static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * phase)) * e * level;
        return {s, s};
    }

    void resetVoice() override { phase = 0.0; }

    double phase = 0.0;
};

// The synthesizer processor playing test voices, whose notes the Master ADSR gives the voices' own short
// envelope.
class SineVoiceProcessor : public ZeziAudioProcessor
{
public:
    SineVoiceProcessor()
    {
        mastertest::setMasterEnvelope(*this);
        {
            // A base constructor cannot reach this class's createVoice, so voices made there are
            // not test voices and have to go before the four are added.
            const juce::ScopedLock sl(instrument->getVoiceLock());
            instrument->clearVoices();
        }
        for (int i = 0; i < 4; ++i)
            createVoice(i);
    }

    void createVoice(int index) override
    {
        auto* voice = new SineTestVoice(*this, index);
        const juce::ScopedLock sl(instrument->getVoiceLock());
        instrument->addVoice(voice);
    }

    // Null if the voice at this index is not a SineTestVoice.
    SineTestVoice* voice(int i) const { return dynamic_cast<SineTestVoice*>(instrument->getVoice(i)); }
};

// Plays a processor block by block and keeps what it renders.
struct ProcessorRun
{
    explicit ProcessorRun(ZeziAudioProcessor& processor, double rate = 48000.0, int blockSize = 256)
        : p(processor), sampleRate(rate), block(blockSize)
    {
        p.prepareToPlay(rate, blockSize);
    }

    // Renders whole blocks for at least `seconds`; `events` (host sample offsets from now) go into the
    // blocks they fall in.
    void render(double seconds, std::vector<std::pair<int, juce::MidiMessage>> events = {})
    {
        // Rounds up to whole blocks: 0.1 s at 48000 with blocks of 512 is 9.375 blocks, so 10
        // blocks or 5120 samples.
        const int total = static_cast<int>(std::ceil(seconds * sampleRate / block)) * block;
        juce::AudioBuffer<float> buffer(2, block);
        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += block)
        {
            midi.clear();
            // With blocks of 256, an event at 300 goes into the second block at offset 44. Events
            // at or beyond the rounded total are dropped.
            for (const auto& [at, message] : events)
                if (at >= start && at < start + block)
                    midi.addEvent(message, at - start);
            // The buffer is reused, so without this the previous output would go in as input.
            buffer.clear();
            p.processBlock(buffer, midi);
            left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + block);
            right.insert(right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + block);
        }
    }

    // Frequency of the left channel from `fromSeconds` on, by interpolated rising zero crossings.
    double frequency(double fromSeconds) const
    {
        const auto from = static_cast<size_t>(fromSeconds * sampleRate);
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (size_t i = juce::jmax<size_t>(from, 1); i < left.size(); ++i)
            if (left[i - 1] < 0.0f && left[i] >= 0.0f)
            {
                // Places the crossing between the two samples: -0.1 followed by 0.3 gives i - 1 +
                // 0.25.
                const double t = static_cast<double>(i - 1) + left[i - 1] / (left[i - 1] - left[i]);
                if (first < 0.0)
                    first = t;
                last = t;
                ++crossings;
            }
        // n crossings span n - 1 periods: 11 crossings over 1000 samples at 48000 give 480 Hz.
        // Fewer than two give 0.
        return crossings > 1 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
    }

    float peak(double fromSeconds, double toSeconds = 1.0e9) const
    {
        const auto from = static_cast<size_t>(fromSeconds * sampleRate);
        // The default end lies far past any recording and is cut to its length; a start past the
        // end gives 0.
        const auto to = juce::jmin(left.size(), static_cast<size_t>(toSeconds * sampleRate));
        float m = 0.0f;
        for (size_t i = from; i < to; ++i)
            m = juce::jmax(m, std::abs(left[i]), std::abs(right[i]));
        return m;
    }

    double seconds() const { return static_cast<double>(left.size()) / sampleRate; }

    ZeziAudioProcessor& p;
    double sampleRate;
    int block;
    std::vector<float> left, right;
};

inline double noteFrequency(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}
