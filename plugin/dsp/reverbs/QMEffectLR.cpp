/*
 * By-value wrappers that forward to the in-place stereo and mono processing.
 */
#include "dsp/reverbs/QMEffectLR.h"

StereoFrame QMEffectLR::processFrame(float left, float right)
{
    processStereo(left, right);
    return {left, right};
}

float QMEffectLR::processSample(float x)
{
    return processMono(x);
}
