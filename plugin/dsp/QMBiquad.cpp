#include "QMBiquad.h"

#include "FilterMath.h"

void QMBiquad::onDomainChange(double ratio)
{
    gam::Biquad<float, double>::onDomainChange(ratio);
    zero();
    zeroStereo();
}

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

    return {yl, yr};
}

float QMBiquad::processMono(float x)
{
    const float y = (*this)(x);
    w1 = filtermath::flush(w1);
    return y;
}
