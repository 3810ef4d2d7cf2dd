#pragma once

#include "modulation/ModulatorLFO.h"

// An LFO whose wave one more knob bends through the accumulators' modifier word: the Saw/Tri LFO's peak
// or the Square LFO's pulse width. The knob sits right of PHASE.
class ShapedModulatorLFO : public ModulatorLFO
{
public:
    ~ShapedModulatorLFO() override;

    float tickUnipolar() override;
    float tickUnipolarForVoice(int voice) override;
    float tickBipolar() override;
    float tickBipolarForVoice(int voice) override;

    // The LFO's refresh, then the modifier from the knob.
    void refreshParameters() override;
    void refreshParametersForVoice(int voice) override;

    ModulationSlider& getShapeKnob() const noexcept { return *shapeKnob; }

protected:
    // Makes the knob (0..1, default one half) with its name and help text.
    ShapedModulatorLFO(ModulationManager& manager, ModulationComponent* frame, const char* knobName,
                       const char* knobHelp);
    // The identity, the frame icon and the panel, once the subclass is built.
    void finishShapedLFO(const char* newId, const char* newName, const char* help, const char* iconSvg);

    virtual float unipolarWave(std::uint32_t phase, std::uint32_t modifier) const noexcept = 0;
    virtual float bipolarWave(std::uint32_t phase, std::uint32_t modifier) const noexcept = 0;
    virtual std::uint32_t modifierFor(float knob) const noexcept = 0;

private:

    std::unique_ptr<ModulationSlider> shapeKnob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ShapedModulatorLFO)
};
