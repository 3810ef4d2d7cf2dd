/*
 * Constructs the base switch first, because installing the off and on pictures needs the button
 * that it creates.
 */
#include "modulation/EffectTempoSyncButton.h"

EffectTempoSyncButton::EffectTempoSyncButton(juce::Button::Listener* owner, ModulationManager* m)
    : EffectButton("T", {}, 1.0f, switchSize, switchSize, owner, m, "T", true)
{
    images.install(*this, EffectSwitchImages::make(EffectSwitchImages::tempoSyncOff),
                   EffectSwitchImages::make(EffectSwitchImages::tempoSyncOn));
}
