/*
 * Supplies the shared defaults of the oscillator kinds: stereo and block output built on tick(),
 * and the drift and range limit behind a pitch update.
 */
#include "synth/QMOscBase.h"

QMOscBase::QMOscBase() = default;

StereoFrame QMOscBase::tickStereo()
{
    const float v = tick();
    return {v, v};
}

void QMOscBase::tickSpan(float* out, int frames)
{
    for (int f = 0; f < frames; ++f)
        out[f] = tick();
}

void QMOscBase::setDomain(gam::Domain& d)
{
    drift.domain(d);
}

float QMOscBase::applyDrift()
{
    // A drift value of 1 raises 1000 Hz to 1005 Hz.
    float f = baseFrequency;
    if (driftEnabled)
        f = baseFrequency * (1.0f + driftDepth * drift());
    // Written so that a NaN lands on the lower bound.
    if (!(f >= lowestFrequency))
        f = lowestFrequency;
    else if (f > highestFrequency)
        f = highestFrequency;
    frequency = f;
    return frequency;
}
