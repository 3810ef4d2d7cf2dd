#pragma once

#include "gui/QMEffectButtonLookAndFeel.h"
#include "modulation/ModulationButton.h"

// A panel switch drawn with the panel-button look, bound to the processor's colour scheme.
class EffectButton : public ModulationButton
{
public:
    EffectButton(const juce::String& name, const juce::String& textKind, float defaultValue, int width,
                 int buttonHeight, juce::Button::Listener* owner, ModulationManager* manager,
                 const juce::String& xmlName, bool svgStyle);
    ~EffectButton() override;

    std::unique_ptr<QMEffectButtonLookAndFeel> lookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EffectButton)
};
