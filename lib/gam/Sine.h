#pragma once

// Sine oscillator on a radius-1 phase counting half-cycles in [-1, 1):
// increment f x 2 / rate; each call returns sinPi9 of the phase, then advances.

#include "gam/AccumPhase.h"

namespace gam
{

template <class Tv = float, class Td = DomainObserver> class Sine : public AccumPhase<Tv, Td>
{
public:
    explicit Sine(Tv frequency = Tv(440), Tv phase = Tv(0)) : AccumPhase<Tv, Td>(frequency, phase, Tv(1)) {}

    Tv operator()() { return Tv(sinPi9(float(this->nextPhase()))); }
};

} // namespace gam
