/*
 * Produces random impulses, raw or rung through resonators, by delegating the sound to one
 * generator per channel. A pitch update computes the drifted frequency and passes all settings to
 * the generators, so parameter changes are not heard before it. Mono playback uses and updates the
 * left generator alone.
 */
#include "synth/QMNoiseDust.h"

QMNoiseDust::QMNoiseDust()
{
    controlLabels = {"FILTER 1", "FILTER 2", "DENSITY", "BLEND", "RAND FREQ"};
    controlHelp[0] = "Sets the frequency of the first band-pass filter.";
    controlHelp[1] = "Sets the frequency of the second band-pass filter.";
    controlHelp[2] = "Sets how frequently new impulses are generated.";
    controlHelp[3] = "Crossfade between the raw Dust impulses and the filtered version.";
    controlHelp[4] =
        "Sets the depth of random frequency modulation applied to the filters with every new impulse.";
    centredControls[2] = true;
    modeDescription =
        "Dust is a classic noise uGen from SuperCollider. It creates variable-height impulses by comparing a "
        "noise source against a target threshold. At low Density settings, these are infrequent pops that "
        "can be useful for triggers, especially for asynchronous granular synthesis. At high density "
        "settings, this turns into crunchy digital noise, and at 100% density, this becomes a white noise "
        "signal. This implementation of Dust also includes two parallel band-pass filters for turning the "
        "impulses into tonal grains.";
}

StereoFrame QMNoiseDust::tickStereo()
{
    const float left = dustLeft.next();
    return {left, dustRight.next()};
}

void QMNoiseDust::setPhase(float)
{
    dustLeft.clear();
    dustRight.clear();
}

void QMNoiseDust::setControls(DustGenerator& g) const
{
    // The density control is passed both cubed and plain: param1 = 0.5 gives 0.125 and 0.5. The
    // random frequency depth is squared and halved, so param3 = 0.5 gives 0.125 and 1 gives 0.5.
    g.set(param1 * param1 * param1, param1, param2, frequency, frequency * subRatio, param3 * param3 * 0.5f);
}

void QMNoiseDust::updatePitch()
{
    // The returned value can be ignored, since applyDrift also stores it in frequency, which
    // setControls reads.
    applyDrift();
    setControls(dustLeft);
}

void QMNoiseDust::updatePitchStereo()
{
    updatePitch();
    setControls(dustRight);
}

void QMNoiseDust::setDomain(gam::Domain& d)
{
    QMOscBase::setDomain(d);
    dustLeft.resonator1.domain(d);
    dustLeft.resonator2.domain(d);
    dustRight.resonator1.domain(d);
    dustRight.resonator2.domain(d);
}
