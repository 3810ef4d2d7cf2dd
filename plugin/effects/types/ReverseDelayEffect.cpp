/*
 * Connects a reversing delay core to the controls it shares with other delays: construction sets
 * the identity and help text, and each update pushes the delay times, then the feedback filter.
 */
#include "effects/types/ReverseDelayEffect.h"

ReverseDelayEffect::ReverseDelayEffect(EffectRow* r, EffectComponent* f) : DelayCoreEffect(r, f)
{
    finishDelay(
        "reverseDelay", "Reverse Delay",
        "Reverse Delay: This algorithm uses a granular engine to reverse chunks of audio. Feedback has "
        "an unusual property in this algorithm: because the granular reversal occurs before the delay "
        "buffer, the echoes will alternate between playing forwards and backwards.");
}

void ReverseDelayEffect::updateParameters()
{
    Effect::updateParameters();
    pushDelayTimes(core);
    pushFeedbackFilter(core);
}
