/*
 * Sets both comb delays from one phasor before either comb is read; reset touches only the depth
 * smoother and clear only the comb memories.
 */
#include "dsp/modeffects/QMChorus.h"

#include "dsp/filters/FilterMath.h"

#include <cmath>

QMChorus::QMChorus() = default;

void QMChorus::reset()
{
    depth.reset();
}

void QMChorus::clear()
{
    leftComb.zero();
    rightComb.zero();
}

void QMChorus::setDomain(gam::Domain& d)
{
    leftComb.domain(d);
    rightComb.domain(d);
    oscillator.domain(d);
    depth.setDomain(d);
}

void QMChorus::updateLfo()
{
    const std::complex<float> v = oscillator();
    leftComb.delay(double(baseDelay + v.real()));
    rightComb.delay(double(baseDelay + v.imag()));
    // Repeated rotation lets the phasor's length creep; pull it back to the set amplitude.
    const float a = oscillator.amp();
    // At zero depth the amplitude is 0, and the division below would fail.
    if (std::fabs(a) > 1.0e-6f)
        oscillator.val *= 1.5f - 0.5f * std::norm(oscillator.val) / (a * a);
}

float QMChorus::combTick(Comb& comb, float x)
{
    // The line stores input plus feedback: with x 1, d 0.5 and both gains 0.5, w is 1.25 and the
    // output 1.125.
    const float d = comb.read();
    const float w = filtermath::flush(x + comb.fbk() * d);
    comb.write(w);
    return comb.ffd() * w + d;
}

StereoFrame QMChorus::processStereo(StereoFrame in)
{
    updateLfo();
    lastOutput = {combTick(leftComb, in.left), combTick(rightComb, in.right)};
    return lastOutput;
}

float QMChorus::processMono(float x)
{
    updateLfo();
    return (combTick(rightComb, x) + combTick(leftComb, x)) * 0.5f;
}
