/*
 * Declares an effect button of fixed size that keeps its pair of pictures as a member beside the
 * inherited switch.
 */
#pragma once

#include "modulation/EffectButton.h"
#include "modulation/EffectSwitchImages.h"

// The "S" switch: smoothing on or off.
class EffectSmoothButton : public EffectButton
{
public:
    static constexpr int switchSize = 20;

    EffectSmoothButton(juce::Button::Listener* owner, ModulationManager* manager);

    EffectSwitchImages images;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EffectSmoothButton)
};
