#pragma once

// 32-bit phase accumulator with a 32-bit modifier (pulse width or shape
// point; one half at creation). Owners read the phase and form their waves.

#include "gam/Accum.h"

namespace gam
{

template <class Tp = phsInc::Loop, class Td = DomainObserver> class LFO : public Accum<Tp, Td>
{
public:
    explicit LFO(float frequency = 440.0f, double phaseCycles = 0.0, double modifier = 0.5)
        : Accum<Tp, Td>(frequency, phaseCycles)
    {
        mod(modifier);
    }

    std::uint32_t modI() const { return modifier; }
    void modI(std::uint32_t v) { modifier = v; }
    // Modifier as a fraction of a cycle.
    void mod(double fraction) { modifier = round32(fraction * 4294967296.0); }
    double mod() const { return double(modifier) * (1.0 / 4294967296.0); }

private:
    std::uint32_t modifier = 0x80000000u;
};

} // namespace gam
