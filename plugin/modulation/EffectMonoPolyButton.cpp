/*
 * Builds the "M" switch, off by default, with the shared mono/poly pictures for its off and on
 * states.
 */
#include "modulation/EffectMonoPolyButton.h"

EffectMonoPolyButton::EffectMonoPolyButton(juce::Button::Listener* owner, ModulationManager* m)
    : EffectButton("M", {}, 0.0f, switchSize, switchSize, owner, m, "M", true)
{
    images.install(*this, EffectSwitchImages::make(EffectSwitchImages::monoPolyOff),
                   EffectSwitchImages::make(EffectSwitchImages::monoPolyOn));
}
