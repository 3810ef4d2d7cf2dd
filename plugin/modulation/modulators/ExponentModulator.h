#pragma once

#include "modulation/Modulator.h"

#include <memory>

// Modulator type 13, "Exponent": the IN signal times a signed GAIN, raised to the power EXPO (1/2 .. 2) with
// its sign kept. AMP is hidden; the output's depth scales the result.
class ExponentModulator : public Modulator
{
public:
    static constexpr int typeNumber = 13;
    static constexpr int iconSize = 100;
    static constexpr int panelEndMargin = 5;

    ExponentModulator(ModulationManager& manager, ModulationComponent* frame);
    ~ExponentModulator() override;

    // |g x|^p with the sign of g x; 0 stays 0 and inputs are not limited.
    static float shape(float input, float gain, float power) noexcept;

    float getNextValue(QMVoiceRecord& input) override;
    float getNextValueForVoice(QMVoiceRecord& input, int voice) override;
    juce::Image createIcon(juce::Colour colour) override;
    void applyColours() override;

    Trigger& getInput() const noexcept { return *in; }
    ModulationSlider& getGainSlider() const noexcept { return *gainSlider; }
    ModulationSlider& getExponentSlider() const noexcept { return *exponentSlider; }

private:
    std::unique_ptr<Trigger> in;
    std::unique_ptr<ModulationSlider> gainSlider;
    std::unique_ptr<ModulationSlider> exponentSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ExponentModulator)
};
