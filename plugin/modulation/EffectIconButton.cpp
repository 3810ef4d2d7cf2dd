/*
 * Builds a picture switch from the caller's SVG data, off picture first, and passes one name as
 * both label and XML key, so renaming it changes the saved key.
 */
#include "modulation/EffectIconButton.h"

EffectIconButton::EffectIconButton(juce::Button::Listener* listener, ModulationManager* m,
                                   const juce::String& name, float defaultValue, const void* offSvg,
                                   size_t offSize, const void* onSvg, size_t onSize)
    : EffectButton(name, {}, defaultValue, switchSize, switchSize, listener, m, name, true)
{
    images.install(*this, EffectSwitchImages::make(offSvg, offSize), EffectSwitchImages::make(onSvg, onSize));
}
