#pragma once

#include "modulation/EffectButton.h"
#include "modulation/EffectSwitchImages.h"

// The "T" switch: rates in tempo divisions when on, in Hz when off.
class EffectTempoSyncButton : public EffectButton
{
public:
    static constexpr int switchSize = 20;

    EffectTempoSyncButton(juce::Button::Listener* owner, ModulationManager* manager);

    EffectSwitchImages images;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EffectTempoSyncButton)
};
