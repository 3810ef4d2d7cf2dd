/*
 * Hands each sample to the splitter with the band frames, mono with their left fields.
 */
#include "dsp/filters/QMEqualizer3.h"

StereoFrame QMEqualizer3::processStereo(StereoFrame in)
{
    return splitter.processStereo(in, low, mid, high);
}

float QMEqualizer3::processMono(float x)
{
    return splitter.processMono(x, low.left, mid.left, high.left);
}
