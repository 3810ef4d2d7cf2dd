/*
 * Filters one sample per call through a single stored state. freq() and rate changes both end in
 * compute(), which derives the coefficient, so a value written by coef() lasts only until the next
 * of either.
 */
#pragma once

// First-order all-pass (k + z^-1) / (1 + k z^-1): phase -90 degrees at freq().

#include "gam/Domain.h"

#include <algorithm>
#include <cmath>

namespace gam
{

template <class Tv = float, class Tp = float, class Td = DomainObserver> class AllPass1 : public Td
{
public:
    explicit AllPass1(Tp frequency = Tp(1000)) : frq(frequency) { compute(); }

    // Hz, held inside [0, 0.499 x rate].
    void freq(Tp f)
    {
        if (std::isfinite(double(f)))
            frq = f;
        compute();
    }
    Tp freq() const { return frq; }

    void coef(Tp k) { kv = k; }
    Tp coef() const { return kv; }

    Tv operator()(Tv x)
    {
        const Tv w = Tv(x - kv * s);
        const Tv y = Tv(kv * w + s);
        s = w;
        return y;
    }

    Tv state() const { return s; }
    void zero() { s = Tv(0); }

    void onDomainChange(double) override { compute(); }

private:
    void compute()
    {
        constexpr double pi = 3.141592653589793238463;
        // At a quarter of the rate t = tan(pi / 4) = 1, so k = 0 and the filter is a one-sample
        // delay. The cap stays short of the pole of tan at 0.5.
        const double t = std::tan(pi * std::clamp(double(frq) * this->ups(), 0.0, 0.499));
        kv = Tp((t - 1.0) / (t + 1.0));
    }

    Tp frq;
    Tp kv = Tp(0);
    Tv s = Tv(0);
};

} // namespace gam
