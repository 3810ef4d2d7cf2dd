#pragma once

#include "modulation/modulators/ShapedModulatorLFO.h"

// Modulator type 12, the "Square LFO": a pulse wave, high for the first WIDTH share of the cycle.
class SquareModulator : public ShapedModulatorLFO
{
public:
    static constexpr int typeNumber = 12;
    static constexpr int iconSize = 100;

    SquareModulator(ModulationManager& manager, ModulationComponent* frame);

    static float unipolarAt(std::uint32_t phase, std::uint32_t width) noexcept;
    static float bipolarAt(std::uint32_t phase, std::uint32_t width) noexcept;
    // The pulse width WIDTH asks for: 1 % to 99 % of the cycle.
    static std::uint32_t widthFor(float width) noexcept;

    juce::Image createIcon(juce::Colour colour) override;
    ModulationSlider& getWidthSlider() const noexcept { return getShapeKnob(); }

protected:
    float unipolarWave(std::uint32_t phase, std::uint32_t width) const noexcept override
    {
        return unipolarAt(phase, width);
    }
    float bipolarWave(std::uint32_t phase, std::uint32_t width) const noexcept override
    {
        return bipolarAt(phase, width);
    }
    std::uint32_t modifierFor(float width) const noexcept override { return widthFor(width); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SquareModulator)
};
