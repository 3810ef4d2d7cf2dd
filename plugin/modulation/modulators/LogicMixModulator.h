#pragma once

#include "modulation/Modulator.h"

#include <array>
#include <memory>

// Modulator type 14, "Logic Mix": two gained inputs a and b combined into five outputs: "+" and "-" (each
// limited to -1..1), "X" (unlimited), ">" and "<". The main value is a; AMP is hidden.
class LogicMixModulator : public Modulator
{
public:
    static constexpr int typeNumber = 14;
    static constexpr int numMixOutputs = 5;
    static constexpr int iconSize = 100;
    static constexpr int panelEndMargin = 50;
    static constexpr int secondInputX = 21;

    LogicMixModulator(ModulationManager& manager, ModulationComponent* frame);
    ~LogicMixModulator() override;

    // The five outputs of gained inputs a and b, in output order.
    static std::array<float, numMixOutputs> mix(float a, float b) noexcept;

    float getNextValue(QMVoiceRecord& input) override;
    float getNextValueForVoice(QMVoiceRecord& input, int voice) override;
    int getNumOutputs() const override { return numMixOutputs; }
    juce::Image createIcon(juce::Colour colour) override;
    // Three overlapping squares: the Logic Mix's and the Scope's frame pictures.
    static juce::Image drawSquares(juce::Colour colour);
    void applyColours() override;

    Trigger& getFirstInput() const noexcept { return *in1; }
    Trigger& getSecondInput() const noexcept { return *in2; }
    ModulationSlider& getFirstGain() const noexcept { return *gain1; }
    ModulationSlider& getSecondGain() const noexcept { return *gain2; }

private:
    float write(float a, float b, float* row) noexcept;

    std::unique_ptr<Trigger> in1;
    std::unique_ptr<Trigger> in2;
    std::unique_ptr<ModulationSlider> gain1;
    std::unique_ptr<ModulationSlider> gain2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LogicMixModulator)
};
