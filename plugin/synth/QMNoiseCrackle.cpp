/*
 * Generates chaotic crackle and shapes it with two parallel band-pass filters. Each channel
 * crossfades a standard and a broken recurrence, then crossfades that mix with the sum of both
 * filters. A pitch update hands the recurrences their chaos parameter and the filters their
 * cutoffs, while the crossfade amounts are read on every tick. Mono uses the same recurrences as
 * the left channel.
 */
#include "synth/QMNoiseCrackle.h"

QMNoiseCrackle::QMNoiseCrackle()
{
    controlLabels = {"FILTER 1", "FILTER 2", "DENSITY", "BROKEN", "FILTERED"};
    controlHelp[0] = "Sets the frequency of the first band-pass filter.";
    controlHelp[1] = "Sets the frequency of the second band-pass filter.";
    controlHelp[2] =
        "Influences the timbre of the Crackle modes. In the regular Crackle mode, raising this will "
        "introduce pops and skips. In Broken mode, this will produce self-oscillations and modem noises.";
    controlHelp[3] = "Crossfade between the original Crackle algorithm and the Broken mode.";
    controlHelp[4] = "Crossfade between the Crackle output and the filtered variation.";
    centredControls[3] = true;
    modeDescription =
        "Crackle is a classic chaotic uGen from SuperCollider. It uses a deterministic, seeded equation to "
        "create hisses, pops, and other pleasant, vinyl-like noises. Besides the standard algorithm, this "
        "mode includes the Broken mode, a variant introduced in an extended collection of these generators. "
        "This Broken mode creates intense trapped-buffer stutter effects and self-oscillations at high Chaos "
        "settings, leading to digital squeals and modem noises. This implementation also includes two "
        "parallel band-pass filters for shaping the final signal.";
}

float QMNoiseCrackle::mixed(CrackleState& standard, CrackleState& brokenState) const
{
    // Both recurrences step on every call, even when param2 selects just one of them, so moving
    // the crossfade never meets a stalled state.
    const float b = brokenState.nextBroken();
    const float c = 2.0f * standard.nextStandard();
    return c + (b - c) * param2;
}

float QMNoiseCrackle::tick()
{
    const float x = mixed(crackle, broken);
    const float filtered = bandPass1.processMono(x) + bandPass2.processMono(x);
    // Linear crossfade: param3 = 0 gives x alone, 1 gives the filters' sum alone.
    return x + (filtered - x) * param3;
}

StereoFrame QMNoiseCrackle::tickStereo()
{
    const StereoFrame x{mixed(crackle, broken), mixed(stereoCrackle, stereoBroken)};
    const StereoFrame f1 = bandPass1.processStereo(x);
    const StereoFrame f2 = bandPass2.processStereo(x);
    return {x.left + (f1.left + f2.left - x.left) * param3,
            x.right + (f1.right + f2.right - x.right) * param3};
}

void QMNoiseCrackle::setPhase(float)
{
    crackle.restart();
    stereoCrackle.restart();
    broken.restart();
    stereoBroken.restart();
    bandPass1.clear();
    bandPass2.clear();
}

void QMNoiseCrackle::updatePitch()
{
    const float f = applyDrift();
    // Squaring makes the lower part of the control finer: param1 = 0.5 gives p = 1.25, and 1 gives
    // p = 2.
    const float p = param1 * param1 + 1.0f;
    crackle.p = p;
    broken.p = p;
    bandPass1.cutoffSmoother.setValue(f);
    bandPass2.cutoffSmoother.setValue(f * subRatio);
}

void QMNoiseCrackle::updatePitchStereo()
{
    // Runs first because it computes p and sets the shared filters. The right channel copies p
    // instead of repeating the update, which would step the drift a second time.
    updatePitch();
    stereoCrackle.p = crackle.p;
    stereoBroken.p = crackle.p;
}

void QMNoiseCrackle::setDomain(gam::Domain& d)
{
    QMOscBase::setDomain(d);
    bandPass1.setDomain(d);
    bandPass2.setDomain(d);
}
