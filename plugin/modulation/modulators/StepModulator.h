#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "gui/QMMultiSlider.h"
#include "modulation/modulators/SequencerModulator.h"

#include <array>
#include <memory>

// Modulator type 20, the "Step Sequencer": 16 values drawn as bars, played one per step and glided between
// by SLEW (the smoother's time in seconds, one smoother step per tick). A step's value is latched when the
// step becomes current.
class StepModulator : public SequencerModulator
{
public:
    static constexpr int typeNumber = 20;
    static constexpr int barsBelowAmplitude = 10;

    StepModulator(ModulationManager& manager, ModulationComponent* frame);
    ~StepModulator() override;

    float getNextValue(QMVoiceRecord& input) override;
    float getNextValueForVoice(QMVoiceRecord& input, int voice) override;

    float tickUnipolar() override;
    float tickUnipolarForVoice(int voice) override;
    float tickBipolar() override { return tickUnipolar() - 0.5f; }
    float tickBipolarForVoice(int voice) override { return tickUnipolarForVoice(voice) - 0.5f; }
    void setDomain(gam::Domain& domain) override;

    QMMultiSlider& getBars() const noexcept { return *bars; }
    ModulationSlider& getSlewSlider() const noexcept { return *slewSlider; }
    float getMonoTarget() const noexcept { return monoTarget; }
    const QMInterpolator& getMonoSmoother() const noexcept { return monoSmoother; }

protected:
    QMSteppedSequencer& model() override { return *bars; }
    void landed(bool jump) override;
    void landedVoice(int voice, bool jump) override;
    void refreshOwn() override;
    void refreshOwnForVoice(int voice) override;
    juce::String valueText(int step) const override;
    void readValue(int step, const juce::String& token) override;

private:
    QMInterpolator monoSmoother;
    std::array<QMInterpolator, numVoices> voiceSmoothers;
    float monoTarget = 0.0f;
    std::array<float, numVoices> voiceTargets{};
    std::unique_ptr<ModulationSlider> slewSlider;
    std::unique_ptr<QMMultiSlider> bars;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StepModulator)
};
