#pragma once

// 32-bit phase ramp read as a fraction: operator() returns the phase in
// [0, 1) before it advances.

#include "gam/Accum.h"

namespace gam
{

template <class Tp = phsInc::Loop, class Td = DomainObserver> class Sweep : public Accum<Tp, Td>
{
public:
    explicit Sweep(float frequency = 440.0f, double phaseCycles = 0.0) : Accum<Tp, Td>(frequency, phaseCycles)
    {
    }

    float operator()() { return unitPhase(this->nextPhaseI()); }
};

} // namespace gam
