/*
 * Builds the "S" switch, on by default, with the shared smoothing pictures for its off and on
 * states.
 */
#include "modulation/EffectSmoothButton.h"

EffectSmoothButton::EffectSmoothButton(juce::Button::Listener* owner, ModulationManager* m)
    : EffectButton("S", {}, 1.0f, switchSize, switchSize, owner, m, "S", true)
{
    images.install(*this, EffectSwitchImages::make(EffectSwitchImages::smoothOff),
                   EffectSwitchImages::make(EffectSwitchImages::smoothOn));
}
