/*
 * Adds a jitter control to the shared delay controls and feeds the delay core. Each parameter
 * update copies the delay times, the jitter and the feedback filter settings into the core, which
 * the base class owns and runs. Nothing here touches samples.
 */
#include "effects/types/InstantDelayEffect.h"

#include "modulation/EffectSlider.h"
#include "effects/types/RandomRange.h"

InstantDelayEffect::InstantDelayEffect(EffectRow* r, EffectComponent* f) : DelayCoreEffect(r, f)
{
    auto* jitterParameter = percentParameter("Jitter", 0.0f, 0.0f, 0.7f);
    jitter =
        makeSlider("JITTER", jitterParameter,
                   "Jitter: When above 0%, the delay time will be periodically randomized. The period of "
                   "randomization is equal to the previously randomized delay time. This will lead to a "
                   "different feeling than simply attaching a random modulation signal to the Delay Time "
                   "input.");
    finishDelay("instantDelay", "Instant Delay",
                "Instant Delay: This is a delay where you can change the Delay Time parameter without "
                "introducing audible effects (i.e. clicks or pitch changes). This works really well in "
                "tandem with our modulation system.");
}

InstantDelayEffect::~InstantDelayEffect() = default;

void InstantDelayEffect::updateParameters()
{
    Effect::updateParameters();
    pushDelayTimes(core);
    // The modulated value is used, so a modulation signal moves the jitter as well as the knob
    // does.
    core.jitter = jitter->getParameter()->getModulatedValue();
    pushFeedbackFilter(core);
}
