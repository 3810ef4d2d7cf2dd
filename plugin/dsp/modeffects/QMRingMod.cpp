/*
 * Multiplies the input by a sine carrier and fades that product towards a diode-ring curve. Each
 * process call draws one carrier value, so both stereo channels share its phase. The diode result
 * is kept in the lastDiode fields; mono leaves the right one untouched.
 */
#include "dsp/modeffects/QMRingMod.h"

#include "dsp/filters/FilterMath.h"
#include "dsp/shapers/QMWaveshaperCurve.h"

#include <cmath>

namespace
{
constexpr float diodeThreshold = 0.667f;
constexpr float diodeScale = 0.1729908f;

float signOf(float v)
{
    return v < 0.0f ? -1.0f : 1.0f;
}
} // namespace

void QMRingMod::clear()
{
    carrier.phase(0.0f);
}

void QMRingMod::setDomain(gam::Domain& d)
{
    carrier.domain(d);
}

float QMRingMod::diodeProduct(float signal, float c)
{
    // A value plus its magnitude is twice the value above 0 and 0 below, so a path conducts only
    // past the threshold. Signal and carrier both at 0.5 give a1 = 0.666 and t1 = 0.077, while a2
    // is 0.
    const float s1 = std::fabs(signal + c) - diodeThreshold;
    const float s2 = std::fabs(signal - c) - diodeThreshold;
    const float a1 = std::fabs(s1) + s1;
    const float a2 = std::fabs(s2) + s2;
    const float t1 = a1 * a1 * signOf(signal + c) * diodeScale;
    const float t2 = a2 * a2 * signOf(signal - c) * diodeScale;
    return QMWaveshaperCurve::shapeParabolic(t2 + t1);
}

float QMRingMod::modulate(float x, float c, float& lastDiode) const
{
    const float p = c * x;
    lastDiode = diodeProduct(x, c);
    return filtermath::flush(p + (lastDiode - p) * blend);
}

StereoFrame QMRingMod::processStereo(StereoFrame in)
{
    const float c = carrier();
    lastCarrier = c;
    return {modulate(in.left, c, lastDiodeLeft), modulate(in.right, c, lastDiodeRight)};
}

float QMRingMod::processMono(float x)
{
    const float c = carrier();
    lastCarrier = c;
    return modulate(x, c, lastDiodeLeft);
}
