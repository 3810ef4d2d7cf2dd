/*
 * Steers a biquad from a gliding cutoff and lowers the dip gain on large cutoff jumps.
 */
#include "dsp/filters/QMVantrelizedBiquad.h"

#include <cmath>

void QMVantrelizedBiquad::dipAtReset(float d)
{
    const float level = 1.0f - 0.3f * d;
    // The dip only deepens here: d = 0.5 gives 0.85, and a lower current level stays.
    if (dip.current > level)
        dip.jumpTo(level);
    dip.setTarget(1.0f);
}

void QMVantrelizedBiquad::reset()
{
    // Must precede the smoother's reset, which closes the gap measured here.
    dipAtReset(std::fabs(cutoffSmoother.current - cutoffSmoother.target) / 20000.0f);
    biquad.zero();
    biquad.zeroStereo();
    cutoffSmoother.reset();
    driveSmoother.reset();
    lastCutoff = staleCutoff;
    limitCutoff = staleCutoff;
    updateCoefficients();
}

void QMVantrelizedBiquad::setDomain(gam::Domain& d)
{
    biquad.gainSmoother.setDomain(d);
    dip.setDomain(d);
    biquad.domain(d);
    QMVantrelBase::setDomain(d);
}

void QMVantrelizedBiquad::setResonance(float r)
{
    biquad.res(r);
    biquad.updateLimit();
    limitCutoff = static_cast<float>(biquad.freq());
}

void QMVantrelizedBiquad::moveCutoff(float fc)
{
    const float d = std::fabs(cutoffSmoother.target - fc) / 20000.0f;
    // A gap of 5000 Hz gives d = 0.25 and a target of 0.925; up to 4000 Hz there is no dip.
    dip.setTarget(d > 0.2f ? 1.0f - 0.3f * d : 1.0f);
    biquad.freq(fc);
    // The resonance's bound follows a gliding cutoff in steps of 1 %, which move it by some 0.1 dB.
    if (!(std::fabs(fc - limitCutoff) < 0.01f * limitCutoff))
    {
        biquad.updateLimit();
        limitCutoff = fc;
    }
}
