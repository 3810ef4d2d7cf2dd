/*
 * Runs a biquad whose smoothed gain sits inside the recursion, and damps a ringing resonance by
 * shrinking the state. Each sample takes the next gain, rescales the state if the DC gain moved,
 * updates the input's slow part, limits the ring if the gate opens, then ticks the recursion.
 * updateLimit derives the gate and mode scale from the coefficients, so it has to run after they
 * change.
 */
#include "dsp/filters/QMClippedBiquad.h"

#include "dsp/filters/FilterMath.h"

#include <algorithm>
#include <cmath>

void QMClippedBiquad::onDomainChange(double ratio)
{
    gam::Biquad<float, double>::onDomainChange(ratio);
    // Reads the coefficients, so it must follow the base call that brings them to the new rate.
    updateLimit();
    zero();
    zeroStereo();
}

void QMClippedBiquad::updateLimit()
{
    // A ring of the poles r e^(+-j theta) at amplitude A keeps the form at about A^2 kappa, and the zeros
    // take it to the output with |B(e^(j theta))|, theta close to the cutoff w (cos w = -a1 / (1 + a2)).
    const double kappa = a2() - 0.25 * a1() * a1();
    // With a1 = -2 r cos theta and a2 = r^2, kappa is r^2 sin^2 theta, positive only for complex
    // poles: a1 = -1.8, a2 = 0.9 gives 0.09. The clamp keeps c in the domain of acos.
    const double c = std::clamp(-a1() / (1.0 + a2()), -1.0, 1.0);
    const double zeros = b0() * b0() + b1() * b1() + b2() * b2() + 2.0 * (b0() * b1() + b1() * b2()) * c +
                         2.0 * b0() * b2() * (2.0 * c * c - 1.0);
    modeScale = kappa > 0.0 ? std::max(zeros, 0.0) / kappa : 0.0;
    // The form is at most (1 + |a1| + a2) times the larger state squared; real poles ring no mode.
    const double reach = (1.0 + std::fabs(a1()) + a2()) * modeScale;
    // A reach of 4 puts the gate at half the knee; a reach of 0 puts it near the largest float, so
    // the limiter stays out of the way.
    stateGate =
        reach > 0.0 ? static_cast<float>(double(filtermath::resonanceKnee) / std::sqrt(reach)) : 3.0e38f;
    // A one-pole about two octaves under the cutoff.
    slowCoefficient = std::min(0.25 * std::acos(c), 1.0);
}

void QMClippedBiquad::limitRing(float& s1, float& s2, double steady) const
{
    const double v1 = double(s1) - steady, v2 = double(s2) - steady;
    const double form = v1 * v1 + a1() * v1 * v2 + a2() * v2 * v2;
    const double amplitude = std::sqrt(std::max(form * modeScale, 0.0));
    // Written as a negated test so that a NaN amplitude returns too.
    if (!(amplitude > double(filtermath::resonanceKnee)))
        return;
    const double bent =
        filtermath::softCeiling(float(amplitude), filtermath::resonanceKnee, filtermath::resonanceSpan);
    // One factor for both departures keeps the ring's phase. If an amplitude of 4 were bent to 3,
    // the scale would be 0.75, and with steady = 1 an s1 of 5 would become 1 + 4 x 0.75 = 4.
    const double scale = bent / amplitude;
    s1 = float(steady + v1 * scale);
    s2 = float(steady + v2 * scale);
}

float QMClippedBiquad::tick(float x, float& s1, float& s2, double g) const
{
    // For complex poles the radius becomes sqrt(g a2), so g = 0.25 halves it.
    const auto w = static_cast<float>(g * x - g * a1() * s1 - g * a2() * s2);
    const double y = b0() * w + b1() * s1 + b2() * s2;
    s2 = s1;
    s1 = filtermath::flush(w);
    return static_cast<float>(y);
}

double QMClippedBiquad::followGain(double g, double& last, double& steady) const
{
    // At DC the state settles at x / (1 / g + a1 + a2): for a1 = -1.8, a2 = 0.9 that is 10 x at g
    // = 1 and about 0.91 x at g = 0.5.
    const double dcInverse = g > 0.0 ? 1.0 / g + a1() + a2() : 0.0;
    if (dcInverse == last)
        return 1.0;
    const double r = filtermath::gainRatio(last, dcInverse);
    last = dcInverse;
    steady = dcInverse > 0.0 ? 1.0 / dcInverse : 0.0;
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
    if (const double r = followGain(g, monoDcInverse, monoSteady); r != 1.0)
        rescale(r, w1, w2);
    // Needs the monoSteady that followGain has just refreshed.
    const double steady = steadyState(x, slowMono, monoSteady);
    if (pastGate(float(std::max(std::fabs(double(w1) - steady), std::fabs(double(w2) - steady)))))
        [[unlikely]]
        limitRing(w1, w2, steady);
    return tick(x, w1, w2, g);
}

StereoFrame QMClippedBiquad::processStereo(StereoFrame in)
{
    const double g = gainSmoother.getNextValue();
    if (const double r = followGain(g, stereoDcInverse, stereoSteady); r != 1.0)
    {
        rescale(r, w1L, w2L);
        rescale(r, w1R, w2R);
    }
    const double steadyL = steadyState(in.left, slowL, stereoSteady);
    const double steadyR = steadyState(in.right, slowR, stereoSteady);
    if (pastGate(
            float(std::max(std::max(std::fabs(double(w1L) - steadyL), std::fabs(double(w2L) - steadyL)),
                           std::max(std::fabs(double(w1R) - steadyR), std::fabs(double(w2R) - steadyR))))))
        [[unlikely]]
    {
        // The gate is common to both channels, but limitRing tests each against the knee, so a
        // quiet one stays as it was.
        limitRing(w1L, w2L, steadyL);
        limitRing(w1R, w2R, steadyR);
    }
    const float left = tick(in.left, w1L, w2L, g);
    const float right = tick(in.right, w1R, w2R, g);
    return {left, right};
}
