/*
 * Builds a modulation slider and marks its pin, if it has one, as belonging to an effect
 * parameter.
 */
#include "modulation/EffectSlider.h"

#include "modulation/PinComponent.h"

EffectSlider::EffectSlider(const juce::String& name, QMParameter* p, juce::Slider::Listener* effect,
                           ModulationManager* m)
    : ModulationSlider(name, p, effect, m, false)
{
    if (auto* pin = getPin())
        pin->isEffectParameter = true;
}
