#pragma once

#include "dsp/utilities/QMADSR.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMInterpolatorLinear.h"
#include "dsp/utilities/QMLegatoInterpolator.h"
#include "dsp/utilities/StereoFrame.h"
#include "processor/parameters/QMParameter.h"
#include "synth/QMVoiceRecord.h"

#include <juce_audio_basics/juce_audio_basics.h>

class LadderVoiceLanes;
class QMPluginProcessor;
class QMTuningManager;
class ModulationManager;

namespace gam
{
class Domain;
}

// The framework's voice: note frequency, glide, bend with a per-note and a global part, smoothed
// pressure and timbre, velocity gain, the amplitude envelope and the hand-over of note starts and stops
// to the modulation row. A subclass supplies one stereo frame per sample, its parameter reads and reset.
// Every note callback runs on the audio thread under the instrument's voice lock.
class QMInstrumentVoice : public juce::MPESynthesiserVoice
{
public:
    QMInstrumentVoice(QMPluginProcessor& processor, int voiceIndex);
    ~QMInstrumentVoice() override;

    // The note is valid (channel 1-16, note below 128) and the envelope has not finished.
    bool isActive() const override;
    void noteStarted() override;
    void noteStopped(bool allowTailOff) override;
    void notePressureChanged() override;
    void notePitchbendChanged() override;
    void noteTimbreChanged() override;
    void noteKeyStateChanged() override {}
    // The rate arrives through the sample-rate domain instead.
    void setCurrentSampleRate(double) override {}
    // Adds renderNextFrame into channels 0 and 1; an inactive voice leaves the buffer alone.
    void renderNextBlock(juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::MPESynthesiserVoice::renderNextBlock;

    // Silences at once: the note is cleared, the envelope restarts from zero and the voice goes idle.
    virtual void killVoice();
    virtual float getNoteFrequency(int note, int channel);
    virtual StereoFrame renderNextFrame() = 0;
    virtual void setDomain(gam::Domain& domain);
    // Re-reads the voice's parameters; the subclass knows them.
    virtual void updateParameters() {}
    // Resets the sound-producing state; the subclass knows it.
    virtual void resetVoice() {}
    // A started note's parameter read, after its modulators were triggered and took their first step:
    // with `reset` the voice was silent and resets its sound-producing state as well.
    virtual void readStartedNote(bool reset)
    {
        if (reset)
            resetVoice();
        else
            updateParameters();
    }
    // Ends the voice at once and zeroes its memory: a new session hears nothing of the last one.
    virtual void clearVoice();

    // The instrument renders a sub-block in phases while every voice's rendersPhased() holds: each voice in
    // turn renders its frames up to its filter (beginPhased; it may take ladder lane `lane`, -1 for none,
    // and says whether it did), then the lanes run, then each voice in turn adds its frames to the output
    // (endPhased). Each voice's work stays in the order of renderNextBlock, and so do the output's sums.
    virtual bool rendersPhased() const { return false; }
    virtual bool beginPhased(int /*numSamples*/, LadderVoiceLanes& /*lanes*/, int /*lane*/) { return false; }
    virtual void endPhased(juce::AudioBuffer<float>& /*output*/, int /*startSample*/, int /*numSamples*/,
                           LadderVoiceLanes& /*lanes*/)
    {
    }
    float getPressure() const noexcept { return pressure.current; }
    float getTimbre() const noexcept { return timbre.current - 0.5f; }

    void updateVelocityGain(bool jump);
    // The processor parameter of that index as modulated for this voice; 0 for an index without one.
    // Inline: a voice reads some fifty at every parameter update.
    [[gnu::always_inline]] float getVoiceParameterValue(int parameterIndex) const
    {
        if (parameterIndex < 0 || parameterIndex >= static_cast<int>(processorParameters.size()))
            return 0.0f;
        const auto* p = processorParameters[static_cast<size_t>(parameterIndex)];
        return p != nullptr ? p->getModulatedValueForVoice(voiceIndex) : 0.0f;
    }
    // Current frequency times the master transposition ratio. Every sample: inline.
    float getTunedFrequency() const
    {
        const float ratio = transposeSource != nullptr ? transposeSource->getModulatedValue() : 1.0f;
        return currentFrequency * ratio;
    }
    void setVoiceIndex(int index) noexcept { voiceIndex = index; }

    // A 14-bit MPE value as -1..1: 0 gives -1, 8192 gives 0, 16383 gives +1.
    static float bendToSigned(int value14Bit) noexcept;
    // The MPE lower zone's master channel, whose bend is the global bend.
    static constexpr int masterChannel = 1;

    QMVoiceRecord voiceRecord;
    QMPluginProcessor& processor;
    // The processor's parameter list, indexed as ZeziParameterIndex.
    const std::vector<QMParameter*>& processorParameters;
    QMTuningManager* tuningManager = nullptr;
    ModulationManager* modulationManager = nullptr;
    float baseFrequency = 440.0f;
    float currentFrequency = 440.0f;
    int currentNote = 0;
    int voiceIndex = 0;
    QMInterpolatorLinear pressure{0.15f, 0.0f};
    QMInterpolatorLinear timbre{0.01f, 0.0f};
    float bendValue = 0.0f;
    bool legato = false;
    // No note is held in legato: the next note starts fresh instead of gliding.
    bool idle = true;
    QMLegatoInterpolator glide{0.01f, 440.0f};
    QMInterpolator velocityGain{0.01f, 1.0f};
    // Holds the sustain level the master envelope writes; only its target is read.
    QMInterpolatorLinear sustainLevel{0.1f, 0.65f};
    QMADSR envelope;
    // Set once the envelope has ended; the subclass renders silence while it is set.
    bool finished = false;

protected:
    // Adds render()'s frames into channels 0 and 1; an inactive voice leaves the buffer alone. A subclass
    // passes its own frame call, so the loop runs without a virtual call per sample.
    template <typename Render>
    void addFrames(juce::AudioBuffer<float>& output, int startSample, int numSamples, Render&& render)
    {
        if (!isActive() || output.getNumChannels() < 2)
            return;
        auto* left = output.getWritePointer(0, startSample);
        auto* right = output.getWritePointer(1, startSample);
        for (int i = 0; i < numSamples; ++i)
        {
            const StereoFrame frame = render();
            left[i] += frame.left;
            right[i] += frame.right;
        }
    }

private:
    // The processor's transposition parameter, read through the processor's own pointer.
    QMParameter* const& transposeSource;

    static bool isPlayable(const juce::MPENote& note) noexcept;

    JUCE_DECLARE_NON_COPYABLE(QMInstrumentVoice)
};
