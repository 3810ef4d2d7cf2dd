/*
 * Gives a sine-based waveshaper its single AMOUNT knob. An update copies the knob into a plain
 * float, which the per-sample shaping then reads, so the knob is not looked up for each sample.
 */
#include "effects/types/ContrastEffect.h"

#include "modulation/EffectSlider.h"
#include "processor/parameters/QMMixParameters.h"

ContrastEffect::ContrastEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    auto* parameter = new QMParameterPercent("Contrast", 0.0f, "Contrast");
    parameter->randomMaximum = 0.8f;
    amountSlider =
        makeSlider("AMOUNT", parameter,
                   "Amount: Sets intensity of Contrast effect. The Contrast effect uses low amounts of phase "
                   "distortion to increase the brightness and presence of a signal.");
    finishPanel();

    id = "contrast";
    displayName = "Contrast";
    category = 1;
    helpText =
        "Contrast: This is a mixing effect, a light type of phase distortion that increases the brightness "
        "and presence of a signal. Use it sparingly, on the signals that need it, rather than on the full "
        "mix.";
    updateParameters();
}

ContrastEffect::~ContrastEffect() = default;

void ContrastEffect::updateParameters()
{
    Effect::updateParameters();
    // Zero does not switch the shaping off: an input of 1 still gives 1 + sin(11/7), about 2,
    // right at the peak set below.
    amount = amountSlider->getParameter()->getModulatedValue();
    // |x + sin(...)| stays within |x| + 1: twice a full-scale input.
    setWetPeak(2.0f);
}
