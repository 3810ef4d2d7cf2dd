#include "dsp/filters/QMBiquad.h"

#include "dsp/filters/FilterMath.h"

#include <cmath>

namespace
{
// A state this large means the recursion has run away; it restarts from silence instead of reaching
// infinity and NaN. Nothing in range gets there: this is the last line, not the filter's arithmetic.
constexpr float runawayState = 1.0e18f;

// Below this cutoff-to-rate ratio (4.4 Hz at 44.1 kHz, 38 Hz at 384 kHz) single precision cannot hold
// the recursion: coefficients rounded to float put the poles on or outside the unit circle (from about
// 5e-5 down), and a float state, which near DC carries about 1 / (2 pi ratio)^2 times the input, rounds
// away more than the input adds. Above it the single-precision recursions track a double one closely.
constexpr double singlePrecisionFloor = 1.0e-4;

bool runaway(float w) noexcept
{
    return !(std::abs(w) < runawayState);
}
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

StereoFrame QMBiquad::processStereo(StereoFrame in)
{
    const double dcInverse = 1.0 + a1() + a2();
    if (dcInverse != stereoDcInverse)
    {
        const double r = filtermath::gainRatio(stereoDcInverse, dcInverse);
        rescale(r, preciseLeft, w1L, w2L);
        rescale(r, preciseRight, w1R, w2R);
        stereoDcInverse = dcInverse;
    }

    StereoFrame out;
    if (belowSinglePrecisionFloor())
        out = {stepPrecise(in.left, preciseLeft, w1L, w2L), stepPrecise(in.right, preciseRight, w1R, w2R)};
    else
    {
        preciseLeft.live = preciseRight.live = false;
        const auto fb0 = float(b0()), fb1 = float(b1()), fb2 = float(b2());
        const auto fa1 = float(a1()), fa2 = float(a2());

        const float wl = filtermath::flush(in.left - fa1 * w1L - fa2 * w2L);
        out.left = fb0 * wl + fb1 * w1L + fb2 * w2L;
        w2L = w1L;
        w1L = wl;

        const float wr = filtermath::flush(in.right - fa1 * w1R - fa2 * w2R);
        out.right = fb0 * wr + fb1 * w1R + fb2 * w2R;
        w2R = w1R;
        w1R = wr;
    }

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
