/*
 * Takes one smoother step per call, so both channels get the same gain.
 */
#include "dsp/utilities/QMInterpolatedGain.h"

StereoFrame QMInterpolatedGain::processStereo(StereoFrame in)
{
    const float g = step();
    return {in.left * g, in.right * g};
}

float QMInterpolatedGain::processMono(float in)
{
    return in * step();
}
