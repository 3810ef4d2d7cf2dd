#pragma once

#include "modulation/modulators/ShapedModulatorLFO.h"

// Modulator type 11, the "Saw/Tri LFO": a two-segment line wave whose peak sits at SHAPE's point of the
// cycle, so it morphs from a falling ramp through a triangle to a rising ramp.
class SawModulator : public ShapedModulatorLFO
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

    juce::Image createIcon(juce::Colour colour) override;
    ModulationSlider& getShapeSlider() const noexcept { return getShapeKnob(); }

protected:
    float unipolarWave(std::uint32_t phase, std::uint32_t peak) const noexcept override
    {
        return unipolarAt(phase, peak);
    }
    float bipolarWave(std::uint32_t phase, std::uint32_t peak) const noexcept override
    {
        return bipolarAt(phase, peak);
    }
    std::uint32_t modifierFor(float shape) const noexcept override { return peakFor(shape); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SawModulator)
};
