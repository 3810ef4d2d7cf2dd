/*
 * Glides a one-pole filter's cutoff, retuning the poles every sample, and crossfades the result
 * with the dry input.
 */
#include "dsp/filters/QMInterpolatedFilter1P.h"

#include "dsp/filters/FilterMath.h"

QMInterpolatedFilter1P::QMInterpolatedFilter1P()
{
    enableFader.switchTo(1.0f);
}

void QMInterpolatedFilter1P::reset()
{
    cutoffSmoother.reset();
    enableFader.reset();
}

void QMInterpolatedFilter1P::clear()
{
    poleL.zero();
    poleR.zero();
}

void QMInterpolatedFilter1P::setDomain(gam::Domain& d)
{
    poleL.domain(d);
    poleR.domain(d);
    cutoffSmoother.setDomain(d);
    enableFader.setDomain(d);
}

float QMInterpolatedFilter1P::run(gam::OnePole<float, float>& pole, float x)
{
    const float y = filtermath::flush(pole(x));
    // Writing the flushed output back makes the pole's next step start from it; the high-pass
    // subtracts the same value.
    pole.last(y);
    return highPass ? x - y : y;
}

StereoFrame QMInterpolatedFilter1P::processStereo(StereoFrame in)
{
    // One smoother step per frame feeds both poles, so the channels share a cutoff.
    const float c = cutoffSmoother.getNextValue();
    poleL.freq(c);
    poleR.freq(c);
    return enableFader.mixStereo(in, {run(poleL, in.left), run(poleR, in.right)});
}

float QMInterpolatedFilter1P::processMono(float x)
{
    poleL.freq(cutoffSmoother.getNextValue());
    return enableFader.mix(x, run(poleL, x));
}
