/*
 * Every processed frame or mono sample makes one advance call, which decides whether the input
 * replaces held or held repeats.
 */
#include "dsp/shapers/QMSamplingRate.h"

void QMSamplingRate::reset()
{
    rateSmoother.reset();
}

void QMSamplingRate::clear()
{
    rateSmoother.jumpTo(1.0f);
    phase = 0.0f;
    held = {};
}

void QMSamplingRate::setDomain(gam::Domain& d)
{
    rateSmoother.setDomain(d);
}

bool QMSamplingRate::advance()
{
    phase += rateSmoother.getNextValue();
    if (phase < 1.0f)
        return false;
    // Keeps the overshoot: steps of 0.4 reach 1.2 and leave 0.2, so the average rate stays exact.
    phase -= 1.0f;
    return true;
}

StereoFrame QMSamplingRate::processStereo(StereoFrame in)
{
    if (advance())
        held = in;
    return held;
}

float QMSamplingRate::processMono(float in)
{
    if (advance())
        held.left = in;
    return held.left;
}
