/*
 * Hands over the off and on pictures in the constructor body, once the base has made its button.
 */
#include "modulation/EffectUniBiButton.h"

EffectUniBiButton::EffectUniBiButton(juce::Button::Listener* owner, ModulationManager* m)
    : EffectButton("B", {}, 1.0f, switchSize, switchSize, owner, m, "B", true)
{
    images.install(*this, EffectSwitchImages::make(EffectSwitchImages::uniBiOff),
                   EffectSwitchImages::make(EffectSwitchImages::uniBiOn));
}
