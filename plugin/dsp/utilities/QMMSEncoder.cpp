/*
 * Splits each frame into mid and side, scales the side, rebuilds left and right and hands both
 * forms to the bypass crossfader.
 */
#include "dsp/utilities/QMMSEncoder.h"

void QMMSEncoder::reset()
{
    width.reset();
    bypass.reset();
}

void QMMSEncoder::setDomain(gam::Domain& d)
{
    bypass.setDomain(d);
    width.setDomain(d);
}

StereoFrame QMMSEncoder::applyWidth(StereoFrame in)
{
    mid = (in.left + in.right) * 0.5f;
    const float w = width.getNextValue();
    // For left 0.2, right 0.6 and width 0.5, mid is 0.4 and side 0.2, which rebuilds 0.2 and 0.6.
    side = w * (in.right - in.left);
    lastOutput = {mid - side, mid + side};
    return lastOutput;
}

StereoFrame QMMSEncoder::processStereo(StereoFrame in)
{
    // Has to run first: it sets the mid and side used below.
    const StereoFrame widened = applyWidth(in);
    return bypass.mixStereo(widened, {mid, side});
}
