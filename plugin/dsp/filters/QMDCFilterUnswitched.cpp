/*
 * Returns the blocker's output directly, so the crossfader is not advanced.
 */
#include "dsp/filters/QMDCFilterUnswitched.h"

StereoFrame QMDCFilterUnswitched::processStereo(StereoFrame in)
{
    return filterStereo(in);
}

float QMDCFilterUnswitched::processMono(float in)
{
    return filterMono(in);
}
