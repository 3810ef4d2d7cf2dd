/*
 * Delays the signal by a time that an oscillator keeps changing, which bends its pitch; no dry
 * signal is mixed in. Both stereo lines use one delay value per sample, so nextDelay must run just
 * once per frame.
 */
#include "dsp/modeffects/QMVibrato.h"

#include "gam/Phase32.h"

#include <cmath>

namespace
{
constexpr double minimumDelay = 0.0001;

float readThenWrite(gam::Delay<float>& line, double seconds, float x)
{
    line.delay(seconds);
    const float y = line.read();
    line.write(x);
    return y;
}
} // namespace

QMVibrato::QMVibrato()
{
    oscillator.freq(5.0f);
}

void QMVibrato::reset()
{
    depth.reset();
}

void QMVibrato::clear()
{
    leftDelay.zero();
    rightDelay.zero();
}

void QMVibrato::setDomain(gam::Domain& d)
{
    leftDelay.domain(d);
    rightDelay.domain(d);
    oscillator.domain(d);
    depth.setDomain(d);
}

double QMVibrato::nextDelay()
{
    const float u = gam::toFloat2To4(oscillator.nextPhaseI()) - 3.0f;
    // u runs from -1 to 1 over a cycle. The curve is 0 at both ends, 0.5 at u = ±0.5 and 1 at 0,
    // with zero slope at the ends and the middle, so the sweep turns without a corner.
    const float bump = 1.0f - 3.0f * u * u + 2.0f * std::fabs(u) * u * u;
    return double(depth.getNextValue() * bump) + minimumDelay;
}

StereoFrame QMVibrato::processStereo(StereoFrame in)
{
    const double t = nextDelay();
    return {readThenWrite(leftDelay, t, in.left), readThenWrite(rightDelay, t, in.right)};
}

float QMVibrato::processMono(float x)
{
    return readThenWrite(leftDelay, nextDelay(), x);
}
