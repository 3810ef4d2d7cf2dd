#pragma once

#include "gui/QMXYScope.h"
#include "modulation/Modulator.h"

#include <memory>

class EffectIconButton;

// Modulator type 3, "Scope": passes its X and Y inputs on at outputs "X" and "Y" and shows them, every 100
// samples one pair, as layered traces or as an XY figure. It writes only the mono output values; AMP is
// hidden and fixed at 1.
class ScopeModulator : public Modulator
{
public:
    static constexpr int typeNumber = 3;
    static constexpr int iconSize = 100;
    static constexpr int secondInputX = 21;
    static constexpr int displayBelowAmplitude = 10;
    static constexpr int panelEndMargin = 30;

    ScopeModulator(ModulationManager& manager, ModulationComponent* frame);
    ~ScopeModulator() override;

    float getNextValue(QMVoiceRecord& input) override;
    float getNextValueForVoice(QMVoiceRecord& input, int voice) override;
    void refreshParameters() override;
    int getNumOutputs() const override { return 2; }
    juce::Image createIcon(juce::Colour colour) override;
    void applyColours() override;

    Trigger& getXInput() const noexcept { return *xInput; }
    Trigger& getYInput() const noexcept { return *yInput; }
    EffectIconButton& getXYModeButton() const noexcept { return *xyModeButton; }
    QMXYScope& getDisplay() const noexcept { return *display; }

private:
    std::unique_ptr<Trigger> xInput;
    std::unique_ptr<Trigger> yInput;
    std::unique_ptr<EffectIconButton> xyModeButton;
    std::unique_ptr<QMXYScope> display;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ScopeModulator)
};
