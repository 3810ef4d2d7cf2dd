#pragma once

#include "modulation/EffectButton.h"
#include "modulation/EffectSwitchImages.h"

// The "L" switch: two controls move together when on.
class EffectLinkButton : public EffectButton
{
public:
    static constexpr int switchSize = 20;

    EffectLinkButton(juce::Button::Listener* owner, ModulationManager* manager);

    EffectSwitchImages images;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EffectLinkButton)
};
