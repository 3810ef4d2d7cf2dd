/*
 * Feeds a gliding two-channel delay core from the panel. updateParameters works out the delay
 * times, then sends times, feedback, wow, cross feedback and filter settings to the core, which
 * does all the audio work.
 */
#include "effects/types/TapeDelayEffect.h"

#include "effects/types/RandomRange.h"
#include "modulation/EffectSlider.h"

TapeDelayEffect::TapeDelayEffect(EffectRow* r, EffectComponent* f) : BaseDelayEffect(r, f)
{
    wow = makeSlider("WOW", percentParameter("Wow", 0.0f, 0.0f, 0.8f),
                     "Wow: Sets the amount of pitch wobble on the tape. This effect is much more noticeable "
                     "with large FEEDBACK amounts.");
    finishPanel();
    id = "tapeDelay";
    category = 0;
    displayName = "Tape Delay";
    helpText = "Tape Delay: This is a classic delay algorithm that mimics the behavior of old tape delays. "
               "Changing the Delay Time makes the pitch slide while the read head moves to its new place, "
               "and WOW makes the tape unstable, warbling its pitch.";
    updateParameters();
    // The reset follows updateParameters so that it runs with the starting delay times and wow
    // already set as targets.
    core.reset();
    BaseDelayEffect::refreshControls();
}

TapeDelayEffect::~TapeDelayEffect() = default;

void TapeDelayEffect::updateParameters()
{
    Effect::updateParameters();
    // Must come before the setTarget calls, which read leftDelayTime and rightDelayTime; placed
    // after them, the core would get the times of the previous update.
    updateDelayTimes();
    // The core holds the glided time plus wow to 0.001..10 s.
    core.leftDelay.setTarget(leftDelayTime);
    core.rightDelay.setTarget(rightDelayTime);
    core.setFeedback(feedbackSlider->getParameter()->getModulatedValue());
    core.wow.setTarget(wow->getParameter()->getModulatedValue());
    core.setCrossFeedback(crossFeedbackSlider->getParameter()->getModulatedValue());
    pushFeedbackFilter(core);
}

void TapeDelayEffect::reset()
{
    Effect::reset();
    core.reset();
}

void TapeDelayEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    core.setDomain(domain);
}
