/*
 * Mixes two inputs by a position taken from one linear ramp. switchTo aims the ramp and each mix
 * call advances it, so a frame should make exactly one mix call. The last target is remembered
 * apart from the position, so repeating it does not restart a running ramp.
 */
#include "QMSwitchedCrossfader.h"

#include <algorithm>

QMSwitchedCrossfader::QMSwitchedCrossfader(float crossfadeSeconds) : ramp(crossfadeSeconds, 1.0f, 0.0f, 0.0f)
{
}

void QMSwitchedCrossfader::reset()
{
    ramp.phase(1.0f);
}

void QMSwitchedCrossfader::clear()
{
    ramp.start(1.0f);
    ramp.end(0.0f);
    ramp.phase(0.0f);
    // Matches the ramp's end, so after this switchTo(0) does nothing and switchTo(1) retargets the
    // ramp.
    lastSwitch = 0.0f;
}

void QMSwitchedCrossfader::setDomain(gam::Domain& d)
{
    ramp.domain(d);
}

void QMSwitchedCrossfader::switchTo(float target)
{
    if (target == lastSwitch)
        return;
    lastSwitch = target;
    ramp.retarget(target);
}

float QMSwitchedCrossfader::getPosition() const
{
    return std::clamp(ramp.value(), 0.0f, 1.0f);
}

float QMSwitchedCrossfader::nextPosition()
{
    return std::clamp(ramp(), 0.0f, 1.0f);
}

namespace
{
// The ends pass their input untouched: a + (b - a) can differ from b.
inline float blend(float a, float b, float position)
{
    if (position >= 1.0f)
        return b;
    if (position <= 0.0f)
        return a;
    return a + (b - a) * position;
}
} // namespace

float QMSwitchedCrossfader::mix(float a, float b)
{
    return blend(a, b, nextPosition());
}

StereoFrame QMSwitchedCrossfader::mixStereo(StereoFrame a, StereoFrame b)
{
    // Stepped once so that both channels share one position.
    const float p = nextPosition();
    return {blend(a.left, b.left, p), blend(a.right, b.right, p)};
}
