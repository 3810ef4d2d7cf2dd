#pragma once

#include "modulation/ModulatorLFO.h"

// Modulator type 11, the "Saw/Tri LFO": a two-segment line wave whose peak sits at SHAPE's point of the
// cycle, so it morphs from a falling ramp through a triangle to a rising ramp.
class SawModulator : public ModulatorLFO
{
public:
    static constexpr int typeNumber = 11;
    static constexpr int iconSize = 100;
    // The peak is kept this far from both ends of the cycle.
    static constexpr std::uint32_t lowestPeak = 512u;
    static constexpr std::uint32_t highestPeak = 4293918719u;

    SawModulator(ModulationManager& manager, ModulationComponent* frame);

    // The line wave at a phase for a peak position: -1 at the start, +1 at the peak, back to -1.
    static float lineAt(std::uint32_t phase, std::uint32_t peak) noexcept;
    static float unipolarAt(std::uint32_t phase, std::uint32_t peak) noexcept;
    static float bipolarAt(std::uint32_t phase, std::uint32_t peak) noexcept;
    // The peak position SHAPE asks for; both ends of its range give the falling ramp.
    static std::uint32_t peakFor(float shape) noexcept;

    float tickUnipolar() override;
    float tickUnipolarForVoice(int voice) override;
    float tickBipolar() override;
    float tickBipolarForVoice(int voice) override;

    void refreshParameters() override;
    void refreshParametersForVoice(int voice) override;

    juce::Image createIcon(juce::Colour colour) override;
    ModulationSlider& getShapeSlider() const noexcept { return *shapeSlider; }

private:
    std::unique_ptr<ModulationSlider> shapeSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SawModulator)
};
