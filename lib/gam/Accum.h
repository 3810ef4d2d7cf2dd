#pragma once

// 32-bit phase accumulator: one cycle = 2^32, increment round32(f x 2^32 / rate)
// (negative frequencies give the two's-complement increment and run backwards).
// The frequency is kept, so a rate change recomputes the increment and leaves
// the phase alone.

#include "gam/Domain.h"
#include "gam/Phase32.h"

#include <cmath>
#include <cstdint>

namespace gam
{

template <class Tp = phsInc::Loop, class Td = DomainObserver> class Accum : public Td
{
public:
    explicit Accum(float frequency = 440.0f, double phaseCycles = 0.0) : frq(frequency)
    {
        phase(phaseCycles);
        updateInc();
    }

    void freq(float f)
    {
        if (std::isfinite(f))
            frq = f;
        updateInc();
    }
    float freq() const { return frq; }
    // 2^32 / rate.
    double incFactor() const { return 4294967296.0 * this->ups(); }

    std::uint32_t phaseI() const { return phs; }
    void phaseI(std::uint32_t p) { phs = p; }
    // Phase in cycles, [0, 1).
    double phase() const { return double(phs) * (1.0 / 4294967296.0); }
    void phase(double cycles) { phs = round32(cycles * 4294967296.0); }

    std::uint32_t incI() const { return inc; }
    void incI(std::uint32_t v) { inc = v; }

    // Returns the phase, then advances.
    std::uint32_t nextPhaseI()
    {
        const std::uint32_t p = phs;
        phs += inc;
        return p;
    }

    // Advances; true when the phase wrapped, i.e. crossed 0 in its direction
    // of travel (forwards: from negative to non-negative read as signed).
    bool cycle()
    {
        const std::int32_t before = std::int32_t(phs);
        phs += inc;
        const std::int32_t after = std::int32_t(phs);
        return std::int32_t(inc) >= 0 ? (before < 0 && after >= 0) : (before >= 0 && after < 0);
    }

    void onDomainChange(double) override { updateInc(); }

protected:
    void updateInc() { inc = round32(double(frq) * incFactor()); }

    float frq;
    std::uint32_t phs = 0;
    std::uint32_t inc = 0;
};

} // namespace gam
