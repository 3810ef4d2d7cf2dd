#include "dsp/shapers/QMOverdrive.h"

#include "dsp/shapers/QMWaveshaperCurve.h"

#include <algorithm>
#include <cmath>

void QMOverdrive::reset()
{
    threshold.reset();
    inputGain.reset();
    outputGain.reset();
}

void QMOverdrive::setDomain(gam::Domain& d)
{
    threshold.setDomain(d);
    inputGain.setDomain(d);
    outputGain.setDomain(d);
}

namespace
{
// The bend between one and two thresholds: a parabola in the level that meets the doubled level 2t at
// a = t whatever the threshold (the lift is zero at t = 1/3, where the two also share their slope).
float bend(float a, float lift)
{
    const float b = 2.0f - 3.0f * a;
    return (3.0f - b * b) / 3.0f + lift;
}
} // namespace

float QMOverdrive::shape(float x)
{
    const float y = QMWaveshaperCurve::shapeParabolic(x);
    const double t = 0.9999 * double(threshold.getNextValue()) + 0.0001;
    const float a = std::fabs(y);
    // Every region tops out where the bend does, at full scale into the last soft clipper.
    if (a < t)
        return QMWaveshaperCurve::shapeParabolic(std::clamp(2.0f * y, -1.0f, 1.0f));
    const double third = t - 1.0 / 3.0;
    const float lift = float(3.0 * third * third);
    // Above twice the threshold the level carries on from where the bend ends, so the curve never steps.
    const float v = a <= 2.0 * t ? bend(a, lift) : bend(float(2.0 * t), lift) + (a - float(2.0 * t));
    const float limited = std::clamp(v, -1.0f, 1.0f);
    return QMWaveshaperCurve::shapeParabolic(y <= 0.0f ? -limited : limited);
}

StereoFrame QMOverdrive::processStereo(StereoFrame in)
{
    const StereoFrame driven = inputGain.processStereo(in);
    return outputGain.processStereo({shape(driven.left), shape(driven.right)});
}

float QMOverdrive::processMono(float in)
{
    return outputGain.processMono(shape(inputGain.processMono(in)));
}
