#include "dsp/filters/QMBiquad.h"

#include "dsp/filters/FilterMath.h"

#include <cmath>

namespace
{
// Below this cutoff-to-rate ratio (4.4 Hz at 44.1 kHz, 38 Hz at 384 kHz) single precision cannot hold
// the recursion: coefficients rounded to float put the poles on or outside the unit circle (from about
// 5e-5 down), and a float state, which near DC carries about 1 / (2 pi ratio)^2 times the input, rounds
// away more than the input adds. Above it the single-precision recursions track a double one closely.
constexpr double singlePrecisionFloor = 1.0e-4;
} // namespace

void QMBiquad::onDomainChange(double ratio)
{
    gam::Biquad<float, double>::onDomainChange(ratio);
    zero();
    zeroStereo();
}

void QMBiquad::zero()
{
    gam::Biquad<float, double>::zero();
    preciseMono.live = false;
}

void QMBiquad::zeroStereo()
{
    w1L = w2L = w1R = w2R = 0.0f;
    preciseLeft.live = preciseRight.live = false;
}

void QMBiquad::rescale(double r, PreciseState& s, float& s1, float& s2)
{
    s1 = float(double(s1) * r);
    s2 = float(double(s2) * r);
    s.w1 *= r;
    s.w2 *= r;
}

bool QMBiquad::belowSinglePrecisionFloor() const
{
    return freq() * ups() < singlePrecisionFloor;
}

float QMBiquad::stepPrecise(float x, PreciseState& s, float& s1, float& s2) const
{
    if (!s.live)
        s = {double(s1), double(s2), true};
    const double w = filtermath::flush(double(x) - a1() * s.w1 - a2() * s.w2);
    const double y = b0() * w + b1() * s.w1 + b2() * s.w2;
    s.w2 = s.w1;
    s.w1 = w;
    s2 = s1;
    s1 = float(w);
    return float(y);
}

void QMBiquad::followStereoCoefficients()
{
    const double dcInverse = 1.0 + a1() + a2();
    if (dcInverse != stereoDcInverse)
    {
        const double r = filtermath::gainRatio(stereoDcInverse, dcInverse);
        rescale(r, preciseLeft, w1L, w2L);
        rescale(r, preciseRight, w1R, w2R);
        stereoDcInverse = dcInverse;
    }
}

bool QMBiquad::prepareStereoRun(StereoCoefficients& c)
{
    // Not-a-number coefficients rescale on every frame, and the double-precision recursion is
    // processStereo's own: both stay frame by frame.
    if (std::isnan(1.0 + a1() + a2()) || belowSinglePrecisionFloor())
        return false;
    followStereoCoefficients();
    preciseLeft.live = preciseRight.live = false;
    c = {float(b0()), float(b1()), float(b2()), float(a1()), float(a2())};
    return true;
}

StereoFrame QMBiquad::processStereo(StereoFrame in)
{
    followStereoCoefficients();
    if (!belowSinglePrecisionFloor())
    {
        preciseLeft.live = preciseRight.live = false;
        return stepStereo({float(b0()), float(b1()), float(b2()), float(a1()), float(a2())}, in);
    }
    const StereoFrame out{stepPrecise(in.left, preciseLeft, w1L, w2L),
                          stepPrecise(in.right, preciseRight, w1R, w2R)};
    if (runaway(w1L) || runaway(w1R))
    {
        zeroStereo();
        return {};
    }
    return out;
}

float QMBiquad::processMono(float x)
{
    const double dcInverse = 1.0 + a1() + a2();
    if (dcInverse != monoDcInverse)
    {
        rescale(filtermath::gainRatio(monoDcInverse, dcInverse), preciseMono, w1, w2);
        monoDcInverse = dcInverse;
    }

    float y;
    if (belowSinglePrecisionFloor())
        y = stepPrecise(x, preciseMono, w1, w2);
    else
    {
        preciseMono.live = false;
        y = (*this)(x);
        w1 = filtermath::flush(w1);
    }
    if (runaway(w1))
    {
        zero();
        return 0.0f;
    }
    return y;
}
