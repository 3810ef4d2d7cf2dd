/*
 * Sets up an overdrive with threshold, input gain and output trim controls, and passes their
 * modulated values to the core. The signal meets the gain first, then the shaping, then the trim.
 * The constructor ends by calling updateParameters, so the core holds the controls' starting
 * values before any audio arrives.
 */
#include "effects/types/OverdriveEffect.h"

#include "modulation/EffectSlider.h"
#include "processor/parameters/QMLevelParameters.h"
#include "processor/parameters/QMMixParameters.h"

namespace
{
// The core's threshold is half the control's value.
constexpr float thresholdScale = 0.5f;
} // namespace

OverdriveEffect::OverdriveEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    auto* thresholdParameter = new QMParameterPercent("Thresh", 0.66f, "Thresh");
    thresholdParameter->randomMinimum = 0.35f;
    thresholdParameter->randomMaximum = 1.0f;
    threshold =
        makeSlider("THRESH", thresholdParameter,
                   "Threshold: Adjust the threshold. Below the threshold, signals are boosted. Above the "
                   "threshold, signals are shaped.");
    gain = makeSlider("GAIN", new QMVeskGainParam("Gain", "Gain", 0.5f),
                      "Gain: Sets the gain of the signal before it reaches the overdrive algorithm.");
    auto* trimParameter = new QMParameterPercent("Trim", 1.0f, "Trim");
    trimParameter->randomMinimum = 0.5f;
    trimParameter->randomMaximum = 1.0f;
    trim = makeSlider("TRIM", trimParameter, "Trim: Reduces the signal after overdrive has been applied.");
    finishPanel();

    id = "overdrive";
    category = 1;
    displayName = "Overdrive";
    helpText = "Overdrive: This is a non-linear algorithm that boosts signals below a threshold and shapes "
               "signals above it.";
    updateParameters();
}

// Defaulted here, not in the header, because destroying the unique_ptr members needs the full
// EffectSlider type, which the header only forward declares.
OverdriveEffect::~OverdriveEffect() = default;

void OverdriveEffect::updateParameters()
{
    Effect::updateParameters();
    // A control value of 0.66 reaches the core as 0.33, and the full value of 1 as 0.5.
    core.threshold.setValue(threshold->getParameter()->getModulatedValue() * thresholdScale);
    core.inputGain.setTarget(gain->getParameter()->getModulatedValue());
    core.outputGain.setTarget(trim->getParameter()->getModulatedValue());
}

void OverdriveEffect::reset()
{
    Effect::reset();
    core.reset();
}

void OverdriveEffect::setDomain(gam::Domain& domain)
{
    // The base takes the domain before the core, the same order as in reset.
    Effect::setDomain(domain);
    core.setDomain(domain);
}
