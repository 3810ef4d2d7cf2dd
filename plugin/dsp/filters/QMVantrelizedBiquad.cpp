#include "dsp/filters/QMVantrelizedBiquad.h"

#include <cmath>

void QMVantrelizedBiquad::dipGain(float d)
{
    const float level = 1.0f - 0.3f * d;
    if (biquad.gainSmoother.current > level)
    {
        biquad.gainSmoother.jumpTo(level);
        biquad.gainSmoother.setTarget(1.0f);
    }
}

void QMVantrelizedBiquad::reset()
{
    dipGain(std::fabs(cutoffSmoother.current - cutoffSmoother.target) / 20000.0f);
    biquad.zero();
    biquad.zeroStereo();
    cutoffSmoother.reset();
    driveSmoother.reset();
    lastCutoff = staleCutoff;
    updateCoefficients();
}

void QMVantrelizedBiquad::setDomain(gam::Domain& d)
{
    biquad.gainSmoother.setDomain(d);
    biquad.domain(d);
    QMVantrelBase::setDomain(d);
}

void QMVantrelizedBiquad::setResonance(float r)
{
    biquad.res(r);
}

void QMVantrelizedBiquad::moveCutoff(float fc)
{
    const float d = std::fabs(cutoffSmoother.target - fc) / 20000.0f;
    if (d > 0.2f)
        dipGain(d);
    biquad.freq(fc);
}
