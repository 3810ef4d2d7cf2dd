/*
 * Steps one smoothed position per stereo frame and blends both channels with it, so left and right
 * share the same weight.
 */
#include "dsp/utilities/QMInterpolatedCrossfader.h"

QMInterpolatedCrossfader::QMInterpolatedCrossfader(float smoothingSeconds, float initialPosition)
    : position(smoothingSeconds, initialPosition), startPosition(initialPosition)
{
}

void QMInterpolatedCrossfader::reset()
{
    position.reset();
}

// Drops any target set since construction, whereas reset lands on the present target.
void QMInterpolatedCrossfader::clear()
{
    position.jumpTo(startPosition);
    lastOutput = {};
}

void QMInterpolatedCrossfader::setDomain(gam::Domain& d)
{
    position.setDomain(d);
}

StereoFrame QMInterpolatedCrossfader::mixStereo(float aLeft, float bLeft, float aRight, float bRight)
{
    const float p = position.getNextValue();
    lastOutput = {p * (aLeft - bLeft) + bLeft, p * (aRight - bRight) + bRight};
    return lastOutput;
}
