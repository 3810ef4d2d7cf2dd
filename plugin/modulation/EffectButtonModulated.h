/*
 * Declares a fixed-size panel switch that stacks a name, a button and a modulation pin, with the
 * layout held in pixel constants that depend on each other.
 */
#pragma once

#include "modulation/EffectButton.h"

// A large labelled switch of an effect panel whose parameter is itself a modulation target, its pin
// hanging under the button.
class EffectButtonModulated : public EffectButton
{
public:
    static constexpr int buildSize = 60;
    static constexpr int panelWidth = 46;
    static constexpr int panelHeight = 102;
    static constexpr int labelHeight = 14;
    static constexpr float labelFontSize = 15.0f;
    // Centres the button: (46 - 32) / 2 = 7.
    static constexpr int buttonX = 7;
    static constexpr int buttonGap = 10;
    static constexpr int buttonSize = 32;
    static constexpr int pinCentreX = 23;
    // The button ends at 14 + 10 + 32 = 56 and the stem runs on to 84, so it reaches behind the
    // pin, which is a child and drawn over it.
    static constexpr int pinY = 74;
    static constexpr int stemLength = 28;
    static constexpr juce::uint32 labelColour = 0xffffffff;
    static constexpr juce::uint32 stemColour = 0xff4e4e4e;

    EffectButtonModulated(const juce::String& name, const juce::String& textKind, float defaultValue,
                          juce::Button::Listener* owner, ModulationManager* manager, bool showPin,
                          const juce::String& xmlName);

    void paint(juce::Graphics& g) override;

    PinComponent* getPin() const;

    bool showPin = false;
    juce::Label nameLabel;
    // When true, paint leaves out the stem.
    bool compact = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EffectButtonModulated)
};
