#pragma once

#include "modulation/ModulatorLFO.h"

// Modulator type 12, the "Square LFO": a pulse wave, high for the first WIDTH share of the cycle.
class SquareModulator : public ModulatorLFO
{
public:
    static constexpr int typeNumber = 12;
    static constexpr int iconSize = 100;

    SquareModulator(ModulationManager& manager, ModulationComponent* frame);

    static float unipolarAt(std::uint32_t phase, std::uint32_t width) noexcept;
    static float bipolarAt(std::uint32_t phase, std::uint32_t width) noexcept;
    // The pulse width WIDTH asks for: 1 % to 99 % of the cycle.
    static std::uint32_t widthFor(float width) noexcept;

    float tickUnipolar() override;
    float tickUnipolarForVoice(int voice) override;
    float tickBipolar() override;
    float tickBipolarForVoice(int voice) override;

    void refreshParameters() override;
    void refreshParametersForVoice(int voice) override;

    juce::Image createIcon(juce::Colour colour) override;
    ModulationSlider& getWidthSlider() const noexcept { return *widthSlider; }

private:
    std::unique_ptr<ModulationSlider> widthSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SquareModulator)
};
