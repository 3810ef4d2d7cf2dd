/*
 * Connects a threshold and a release control to the limiter core and reports back what the core
 * does. Each update sends both settings in, then publishes the core's gain reduction and the
 * threshold through atomics. The attack has no control: it stays as the core was constructed.
 */
#include "effects/types/LimiterEffect.h"

#include "effects/types/DynamicsParameters.h"
#include "modulation/EffectSlider.h"
#include "modulation/PinComponent.h"
#include "processor/parameters/QMParameter.h"

LimiterEffect::LimiterEffect(EffectRow* r, EffectComponent* f) : BaseDynamicsEffect(r, f)
{
    attachLevelMeter(core.getLevelMeter());

    threshold = makeSlider("THRESH", DynamicsParameters::makeThreshold24(0.875f),
                           "Thresh: Sets the maximum amplitude level of the input signal.");
    release =
        makeSlider("RELEASE", DynamicsParameters::makeRelease(),
                   "Release: Sets how slowly the limiter's amplitude envelope will release after the input "
                   "signal drops below the threshold.");
    auto& mix = getMixSlider();
    // The base class supplies the MIX slider, so it is hidden here rather than left out. Its
    // modulation pin is optional and has a hidden flag of its own.
    mix.setVisible(false);
    if (auto* pin = mix.getPin())
        pin->hidden = true;
    finishPanel();

    id = "limiter";
    displayName = "Limiter";
    category = 2;
    helpText =
        "Limiter: A limiter is essentially an extremely rapid compressor that keeps a signal from exceeding "
        "a threshold. This is traditionally used at the end of a mix chain to prevent the mix from "
        "clipping.";
    updateParameters();
}

LimiterEffect::~LimiterEffect() = default;

void LimiterEffect::updateParameters()
{
    BaseDynamicsEffect::updateParameters();
    const float thresh = threshold->getParameter()->getModulatedValue();
    core.setThreshold(thresh);
    core.setRelease(release->getParameter()->getModulatedValue());
    // Sampled once per update, so a dip that comes and goes between two updates is not stored. The
    // relaxed stores give no order between the two values: a reader may pair a new gain change
    // with the previous threshold.
    gainChangeDb.store(core.gainReduction.current, std::memory_order_relaxed);
    thresholdDb.store(thresh, std::memory_order_relaxed);
}

void LimiterEffect::reset()
{
    Effect::reset();
    core.reset();
}

void LimiterEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    core.setDomain(domain);
}
