#pragma once

// Draws a new value from a generator each time a 32-bit phase running at
// freq() wraps, and interpolates linearly from the previous draw to the new
// one by the phase. The previous value starts at 0 and the first draw is
// made at construction, so the output starts at 0 and glides from there.

#include "gam/Accum.h"
#include "gam/NoiseWhite.h"

namespace gam
{

template <class Gen = NoiseWhite<>, class Td = DomainObserver> class Upsample : public Accum<phsInc::Loop, Td>
{
public:
    explicit Upsample(float frequency = 8.0f, std::uint32_t seedValue = SeedSequence::next())
        : Accum<phsInc::Loop, Td>(frequency), gen(seedValue)
    {
        current = gen();
    }

    float operator()()
    {
        const std::uint32_t before = this->phs;
        this->phs += this->inc;
        if (this->phs < before) // wrapped (the rate is positive)
        {
            previous = current;
            current = gen();
        }
        return previous + (current - previous) * unitPhase(this->phs);
    }

    Gen& generator() { return gen; }

private:
    Gen gen;
    float previous = 0.0f, current = 0.0f;
};

} // namespace gam
