/*
 * Puts an effect's MIX at one half in the parameter, the knob and the dry/wet mixer together, so
 * that the three agree from the start.
 */
#include "effects/types/HalfMix.h"

#include "effects/Effect.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMParameter.h"

namespace
{
constexpr float halfMix = 0.5f;
}

void startMixAtHalf(Effect& effect)
{
    auto& mix = effect.getMixSlider();
    // The parameter may be absent; the knob and the mixer still take one half then.
    if (auto* p = mix.getParameter())
    {
        p->defaultValue = halfMix;
        p->setValue(halfMix);
        // Derived from the normalised value just stored, so it has to follow setValue.
        p->setScaledValue(p->convertFrom0to1(p->getValue()), false);
    }
    mix.knob->setValue(halfMix, juce::dontSendNotification);
    mix.knob->setDoubleClickReturnValue(true, halfMix, juce::ModifierKeys::altModifier);
    mix.refreshValueText();
    effect.getDryWet().mix.jumpTo(halfMix);
}
