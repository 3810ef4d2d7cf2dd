#pragma once

// One-pole low-pass y = (1 - |p|) x + p y1. freq() sets the pole
// p = exp(-2 pi f / rate), the impulse-invariant pole of an RC low-pass.

#include "gam/Domain.h"

#include <algorithm>
#include <cmath>

namespace gam
{

template <class Tv = float, class Tp = float, class Td = DomainObserver> class OnePole : public Td
{
public:
    explicit OnePole(Tp frequency = Tp(1000), Tv stored = Tv(0)) : frq(frequency), o1(stored) { compute(); }

    // Hz, held inside [0, rate / 2].
    void freq(Tp f)
    {
        if (std::isfinite(double(f)))
            frq = f;
        compute();
    }
    Tp freq() const { return frq; }

    // Sets the pole directly; the input gain becomes 1 - |p|.
    void pole(Tp p)
    {
        b1v = p;
        a0v = Tp(1) - std::abs(p);
    }
    Tp pole() const { return b1v; }

    Tv operator()(Tv x)
    {
        o1 = Tv(a0v * x + b1v * o1);
        return o1;
    }

    Tv last() const { return o1; }
    void last(Tv v) { o1 = v; }
    void zero() { o1 = Tv(0); }

    void onDomainChange(double) override { compute(); }

private:
    void compute()
    {
        constexpr double twoPi = 6.283185307179586476925;
        const double fn = std::clamp(double(frq) * this->ups(), 0.0, 0.5);
        pole(Tp(std::exp(-twoPi * fn)));
    }

    Tp frq;
    Tv o1;
    Tp a0v = Tp(1), b1v = Tp(0);
};

} // namespace gam
