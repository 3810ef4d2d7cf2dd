/*
 * Hands the panel's settings to a two-channel waveset core that does the processing. The left and
 * right halves hold their own copies of probability, size, group length and smoothing, so
 * updateParameters writes these to both, while the gain goes through the core as a whole. Reset
 * and domain changes are passed on after the base class has handled them.
 */
#include "effects/types/WavesetEffect.h"

#include "effects/types/EffectIconSvgs.h"
#include "effects/types/QMVeskWavesetSizeParam.h"
#include "modulation/EffectIconButton.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMLevelParameters.h"
#include "processor/parameters/QMMixParameters.h"

WavesetEffect::WavesetEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    auto* prob = new QMParameterPercent("Prob", 1.0f, "Prob");
    // Randomising never draws a probability below one half, so the effect stays audible.
    prob->randomMinimum = 0.5f;
    probability =
        makeSlider("PROB", prob, "Probability: Sets the likelihood that a waveset will be processed.");
    size = makeSlider("SIZE", new QMParameterPercent("Size", 1.0f, "Size"),
                      "Size: Determines what percentage of sets in a group will be processed.");
    sets = makeSlider("SETS", new QMVeskWavesetSizeParam(),
                      "Sets: Determines how many consecutive wavesets appear in a group.");
    gain = makeSlider("GAIN", new QMBipolarMultParam("Gain", "Gain", 0.5f),
                      "Gain: Sets the amount of gain that will be applied to a processed waveset.");
    gain->knob->setDisplayFlag(true);

    const auto on = EffectIconSvgs::smoothGainOn();
    const auto off = EffectIconSvgs::smoothGainOff();
    // The off icon's data and size come before the on icon's; swapping the pairs would show the
    // state reversed.
    smooth = std::make_unique<EffectIconButton>(this, getManager(), "SMOOTH", 0.0f, off.data, off.size,
                                                on.data, on.size);
    smooth->setHelpText(
        TRANS("Smooth: Activates an interpolator for gain changes. Even though the gain changes "
              "won't introduce a discontinuity, this will help soften up any harsh transitions."));
    smooth->getProperties().set("customSpacing", true);
    addAndMakeVisible(*smooth);
    // The list gets a plain pointer while the smooth member keeps ownership.
    headerItems.push_back(smooth.get());
    finishPanel();

    id = "waveset";
    displayName = "Waveset";
    category = 1;
    helpText =
        "This effect provides a basic implementation of waveset processing. A waveset is a set of three zero "
        "crossings, typically one full cycle of a waveform. This effect applies an amount of gain to "
        "wavesets, choosing them periodically or at random.";
    // Needs all four sliders and the smooth button, as it reads their parameters without a null
    // test.
    updateParameters();
}

WavesetEffect::~WavesetEffect() = default;

void WavesetEffect::updateParameters()
{
    Effect::updateParameters();
    const float p = probability->getParameter()->getModulatedValue();
    const float s = size->getParameter()->getModulatedValue();
    // The cast drops the fraction, so a modulated value of 3.7 gives groups of 3 wavesets, and the
    // count goes up only when the next whole number is reached.
    const int group = (int)sets->getParameter()->getModulatedValue();
    const bool smoothed = smooth->getParameter()->getModulatedValue() > 0.0f;
    // Leaving one half out would make the channels pick wavesets by different rules.
    for (auto* d : {&core.left, &core.right})
    {
        d->probability = p;
        d->sizeFraction = s;
        d->setsPerGroup = group;
        d->smooth = smoothed;
    }
    core.setGain(gain->getParameter()->getModulatedValue());
}

void WavesetEffect::reset()
{
    Effect::reset();
    core.reset();
}

void WavesetEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    core.setDomain(domain);
}
