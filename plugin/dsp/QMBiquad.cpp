#include "QMBiquad.h"

#include "FilterMath.h"

#include <cmath>

void QMBiquad::onDomainChange(double ratio)
{
    gam::Biquad<float, double>::onDomainChange(ratio);
    zero();
    zeroStereo();
}

namespace
{
// A state this large means the recursion has run away (single-precision poles can land outside the unit
// circle at cutoffs far below the rate); it restarts from silence instead of reaching infinity and NaN.
constexpr float runawayState = 1.0e18f;

bool runaway(float w) noexcept
{
    return !(std::abs(w) < runawayState);
}
} // namespace

StereoFrame QMBiquad::processStereo(StereoFrame in)
{
    const auto fb0 = float(b0()), fb1 = float(b1()), fb2 = float(b2());
    const auto fa1 = float(a1()), fa2 = float(a2());

    const float wl = filtermath::flush(in.left - fa1 * w1L - fa2 * w2L);
    const float yl = fb0 * wl + fb1 * w1L + fb2 * w2L;
    w2L = w1L;
    w1L = wl;

    const float wr = filtermath::flush(in.right - fa1 * w1R - fa2 * w2R);
    const float yr = fb0 * wr + fb1 * w1R + fb2 * w2R;
    w2R = w1R;
    w1R = wr;

    if (runaway(wl) || runaway(wr))
    {
        zeroStereo();
        return {};
    }
    return {yl, yr};
}

float QMBiquad::processMono(float x)
{
    const float y = (*this)(x);
    w1 = filtermath::flush(w1);
    if (runaway(w1))
    {
        zero();
        return 0.0f;
    }
    return y;
}
