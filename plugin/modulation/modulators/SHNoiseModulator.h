/*
 * Declares a random source that holds one value per clock cycle and supplies the slew knob its
 * base class asks for. The public tick methods rescale the same private mono or voice tick to the
 * unipolar or bipolar range.
 */
#pragma once

#include "gam/RNGLinCon.h"
#include "modulation/modulators/RandomSourceModulator.h"

#include <memory>

// Modulator type 18, "S+H Noise": a random value drawn once per LFO cycle and held, with optional slew.
class SHNoiseModulator : public RandomSourceModulator
{
public:
    static constexpr int typeNumber = 18;

    SHNoiseModulator(ModulationManager& manager, ModulationComponent* frame);
    ~SHNoiseModulator() override;

    // Each tick moves the clock and smoother on by one sample, so asking for both the unipolar and
    // the bipolar form of one sample would run the sequence at double speed.
    float tickUnipolar() override { return unipolar(tickMono()); }
    float tickUnipolarForVoice(int voice) override { return unipolar(tickVoice(voice)); }
    float tickBipolar() override { return bipolar(tickMono()); }
    float tickBipolarForVoice(int voice) override { return bipolar(tickVoice(voice)); }

    void resetPhase() override;
    void resetPhaseForVoice(int voice) override;

    ModulationSlider& getSlewSlider() const noexcept { return *slewSlider; }
    gam::RNGLinCon& getValueGenerator() noexcept { return values; }
    float getHeldTarget() const noexcept { return held; }

protected:
    QMParameter* getSlewParameter() const override { return slewSlider->getParameter(); }

private:
    float tickMono();
    float tickVoice(int voice);

    // Mono target alone; a voice's target lives in its smoother.
    float held = 0.0f;
    gam::RNGLinCon values;
    std::unique_ptr<ModulationSlider> slewSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SHNoiseModulator)
};
