/*
 * Keeps saw B's phase lead over saw A in step with the stored width, moving B by differences, so
 * the two must change together.
 */
#include "synth/PulsePair.h"

#include "gam/FastTrig.h"

PulsePair::PulsePair()
{
    sawB.phase(gam::kPi);
}

void PulsePair::setFrequency(float hz)
{
    sawA.setFrequency(hz);
    sawB.setFrequency(hz);
}

void PulsePair::setWidth(float w)
{
    if (w == width)
        return;
    // From 0.5 to 0.25 this is -pi/2: saw B falls back a quarter cycle.
    sawB.phaseAdd(2.0f * (w - width) * gam::kPi);
    width = w;
}

void PulsePair::clear()
{
    sawA.integrator = sawB.integrator = 0.0f;
}

void PulsePair::setPhase(float p)
{
    sawA.phase(2.0f * p * gam::kPi);
    float q = p + 0.5f;
    if (q > 1.0f)
        q -= 1.0f;
    sawB.phase(2.0f * q * gam::kPi);
    width = 0.5f;
}

void PulsePair::setDomain(gam::Domain& d)
{
    sawA.domain(d);
    sawB.domain(d);
}
