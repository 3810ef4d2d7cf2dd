/*
 * Sets the rate and sweep depth of the vibrato core from the panel; the rest of the audio handling
 * comes from the base class template.
 */
#include "effects/types/VibratoEffect.h"

#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectSlider.h"

VibratoEffect::VibratoEffect(EffectRow* r, EffectComponent* f) : ModulationCoreEffect(r, f, false, false)
{
    setSliderDefault(*rate, rateStart);
    range->setTooltip("RANGE: Sets the frequency range of the internal LFO.");
    depth = makeSlider("DEPTH", makePercent("DEPTH", 0.3f, 0.1f, 0.6f),
                       "Depth: Sets the intensity of modulation.");
    finishPanel();

    id = "vibrato";
    category = 6;
    displayName = "Vibrato";
    helpText =
        "Vibrato: This is a simplified version of the Chorus effect. Instead of creating multiple detuned "
        "copies of a signal, this provides only one detuned copy.";
    updateParameters();
}

VibratoEffect::~VibratoEffect() = default;

void VibratoEffect::updateParameters()
{
    Effect::updateParameters();
    // The range mode is applied before getRateHz is called, so the rate is read under the current
    // range.
    applyRangeMode();
    core.oscillator.freq(getRateHz());
    // The core takes seconds: a DEPTH of 0.3 gives 0.0015, or 1.5 ms. It is sent as a target, not
    // set at once.
    core.depth.setTarget(depth->getParameter()->getModulatedValue() / depthDivisor);
}
