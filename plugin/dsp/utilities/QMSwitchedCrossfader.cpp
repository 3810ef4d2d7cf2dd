/*
 * Drives one linear ramp as the mix position and remembers the target last asked for, which
 * clear() has to set back along with the ramp.
 */
#include "dsp/utilities/QMSwitchedCrossfader.h"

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
    lastSwitch = 0.0f;
}

void QMSwitchedCrossfader::setDomain(gam::Domain& d)
{
    ramp.domain(d);
}

void QMSwitchedCrossfader::switchTo(float target)
{
    // A caller may repeat its target for every sample; retargeting each time would keep restarting
    // the fade.
    if (target == lastSwitch)
        return;
    lastSwitch = target;
    ramp.retarget(target);
}
