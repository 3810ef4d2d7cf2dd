#pragma once

#include "modulation/EffectButton.h"
#include "modulation/EffectSwitchImages.h"

// The "M" switch: one shared value when on, one value per voice when off.
class EffectMonoPolyButton : public EffectButton
{
public:
    static constexpr int switchSize = 20;

    EffectMonoPolyButton(juce::Button::Listener* owner, ModulationManager* manager);

    EffectSwitchImages images;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EffectMonoPolyButton)
};
