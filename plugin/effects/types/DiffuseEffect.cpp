/*
 * Runs a pair of feedback diffusers per channel and scales the wet signal so that AMOUNT changes
 * the density more than the loudness. The constructor measures a reference gain at a fixed
 * feedback, and later updates level against it.
 */
#include "effects/types/DiffuseEffect.h"

#include "effects/types/HalfMix.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMMixParameters.h"

#include <algorithm>
#include <cmath>

DiffuseEffect::DiffuseEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    amount =
        makeSlider("AMOUNT", new QMParameterPercent("Amount", 0.75f, "Amount"),
                   "Amount: Sets the amount of feedback for the internal diffusers. Higher values will lead "
                   "to more echoes.");
    placeHeader(mixX);
    startMixAtHalf(*this);
    id = "diffuse";
    category = 7;
    displayName = "Diffuse";
    // Must come before the first update, which overwrites this feedback and divides by the two
    // reference gains taken here.
    left.first.fbk(levelFeedback);
    left.second.fbk(levelFeedback);
    levelPeak = left.peakGain();
    levelPower = left.powerGain();
    helpText =
        "Diffuse: This copies the algorithm behind the DIFFUSE control of our Sumbra delay: a simple "
        "all-pass network that works well after a delay. Try placing it after Instant Delay for a more "
        "spacious sound.";
    updateParameters();
}

DiffuseEffect::~DiffuseEffect() = default;

void DiffuseEffect::updateParameters()
{
    Effect::updateParameters();
    // A feedback of 1 would ring for ever and pile up whatever it is fed.
    const float fb = std::min(amount->getParameter()->getModulatedValue(), maximumFeedback);
    for (auto* pair : {&left, &right})
    {
        pair->first.fbk(fb);
        pair->second.fbk(fb);
    }
    // Up to the reference feedback the peak is brought to 1; above it the power is held at the
    // reference level instead. At the reference itself the power ratio is 1 and both formulas give
    // 1 / levelPeak, so there is no step. The left pair stands for both, as they share one
    // feedback.
    wetScale =
        fb <= levelFeedback ? 1.0f / left.peakGain() : std::sqrt(levelPower / left.powerGain()) / levelPeak;
}

void DiffuseEffect::clear()
{
    for (auto* pair : {&left, &right})
    {
        pair->first.zero();
        pair->second.zero();
    }
}

void DiffuseEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    for (auto* pair : {&left, &right})
    {
        pair->first.domain(domain);
        pair->second.domain(domain);
    }
}
