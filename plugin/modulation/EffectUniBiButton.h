#pragma once

#include "modulation/EffectButton.h"
#include "modulation/EffectSwitchImages.h"

// The "B" switch: bipolar output when on, unipolar when off.
class EffectUniBiButton : public EffectButton
{
public:
    static constexpr int switchSize = 20;

    EffectUniBiButton(juce::Button::Listener* owner, ModulationManager* manager);

    EffectSwitchImages images;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EffectUniBiButton)
};
