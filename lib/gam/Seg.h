#pragma once

// Linear segment from start to end over one period: the phase runs 0..1 by
// freq / rate per sample. operator() returns the value at the phase before
// it advances, and holds the end value once the phase reaches 1.

#include "gam/Domain.h"

#include <algorithm>
#include <cmath>

namespace gam
{

template <class Tv = float, class Td = DomainObserver> class Seg : public Td
{
public:
    explicit Seg(Tv lengthSeconds = Tv(0.5), Tv startValue = Tv(1), Tv endValue = Tv(0), Tv phase = Tv(0))
        : first(startValue), last(endValue), phs(phase)
    {
        period(lengthSeconds);
    }

    // Rate in Hz, the inverse of the period; negative counts as 0.
    void freq(double hz)
    {
        if (std::isfinite(hz))
            frq = std::max(0.0, hz);
        inc = Tv(frq * this->ups());
    }
    double freq() const { return frq; }

    // Length in seconds; 0 or less makes a segment that ends at once.
    void period(double seconds) { freq(seconds > 0.0 ? 1.0 / seconds : 1.0e30); }

    void start(Tv v) { first = v; }
    Tv start() const { return first; }
    void end(Tv v) { last = v; }
    Tv end() const { return last; }

    void phase(Tv p) { phs = p; }
    Tv phase() const { return phs; }
    Tv phaseInc() const { return inc; }

    bool done() const { return phs >= Tv(1); }

    // The value at the present phase, without advancing.
    Tv value() const { return first + (last - first) * std::min(phs, Tv(1)); }

    Tv operator()()
    {
        if (phs >= Tv(1))
            return last;
        const Tv v = first + (last - first) * phs;
        phs += inc;
        return v;
    }

    // Starts a new segment from the present value to v.
    void retarget(Tv v)
    {
        first = value();
        last = v;
        phs = Tv(0);
    }

    void onDomainChange(double) override { inc = Tv(frq * this->ups()); }

private:
    Tv first, last, phs;
    double frq = 2.0;
    Tv inc = Tv(0);
};

} // namespace gam
