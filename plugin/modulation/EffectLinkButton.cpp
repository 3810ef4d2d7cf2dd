/*
 * Builds the "L" switch, on by default, with the shared link pictures for its off and on states.
 */
#include "modulation/EffectLinkButton.h"

EffectLinkButton::EffectLinkButton(juce::Button::Listener* owner, ModulationManager* m)
    : EffectButton("L", {}, 1.0f, switchSize, switchSize, owner, m, "L", true)
{
    images.install(*this, EffectSwitchImages::make(EffectSwitchImages::linkOff),
                   EffectSwitchImages::make(EffectSwitchImages::linkOn));
}
