#include "dsp/filters/QMClippedBiquad.h"

#include "dsp/filters/FilterMath.h"

void QMClippedBiquad::onDomainChange(double ratio)
{
    gam::Biquad<float, double>::onDomainChange(ratio);
    zero();
    zeroStereo();
}

float QMClippedBiquad::tick(float x, float& s1, float& s2, double g) const
{
    const auto w = static_cast<float>(g * x - g * a1() * s1 - g * a2() * s2);
    const double y = b0() * w + b1() * s1 + b2() * s2;
    s2 = s1;
    s1 = filtermath::flush(w);
    return static_cast<float>(y);
}

double QMClippedBiquad::followGain(double g, double& last) const
{
    const double dcInverse = g > 0.0 ? 1.0 / g + a1() + a2() : 0.0;
    if (dcInverse == last)
        return 1.0;
    const double r = filtermath::gainRatio(last, dcInverse);
    last = dcInverse;
    return r;
}

namespace
{
void rescale(double r, float& s1, float& s2)
{
    s1 = float(double(s1) * r);
    s2 = float(double(s2) * r);
}
} // namespace

float QMClippedBiquad::processMono(float x)
{
    const double g = gainSmoother.getNextValue();
    if (const double r = followGain(g, monoDcInverse); r != 1.0)
        rescale(r, w1, w2);
    return tick(x, w1, w2, g);
}

StereoFrame QMClippedBiquad::processStereo(StereoFrame in)
{
    const double g = gainSmoother.getNextValue();
    if (const double r = followGain(g, stereoDcInverse); r != 1.0)
    {
        rescale(r, w1L, w2L);
        rescale(r, w1R, w2R);
    }
    const float left = tick(in.left, w1L, w2L, g);
    const float right = tick(in.right, w1R, w2R, g);
    return {left, right};
}
