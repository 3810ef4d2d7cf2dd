#pragma once

// Floating-point phase in [-radius, radius): increment f x 2 radius / rate.
// nextPhase() folds a phase written from outside into range, returns it and
// then advances. A rate change rescales the increment to keep the frequency.

#include "gam/Domain.h"
#include "gam/FastTrig.h"

#include <cmath>

namespace gam
{

template <class Tv = float, class Td = DomainObserver> class AccumPhase : public Td
{
public:
    explicit AccumPhase(Tv frequency = Tv(440), Tv phase = Tv(0), Tv phaseRadius = Tv(kPi))
        : radiusValue(phaseRadius), phs(phase)
    {
        factor = Tv(2.0 * double(radiusValue) * this->ups());
        freq(frequency);
    }

    void freq(Tv f)
    {
        if (std::isfinite(double(f)))
            inc = f * factor;
    }
    Tv freq() const { return inc / factor; }

    void phase(Tv p)
    {
        if (std::isfinite(double(p)))
            phs = p;
    }
    Tv phase() const { return phs; }
    void phaseAdd(Tv d) { phase(phs + d); }

    void phaseInc(Tv v) { inc = v; }
    Tv phaseInc() const { return inc; }
    Tv radius() const { return radiusValue; }
    // 2 radius / rate.
    Tv freqFactor() const { return factor; }

    Tv nextPhase()
    {
        const Tv p = wrap(phs);
        phs = wrap(p + inc);
        return p;
    }

    void onDomainChange(double ratio) override
    {
        factor = Tv(2.0 * double(radiusValue) * this->ups());
        inc = Tv(double(inc) / ratio);
    }

protected:
    Tv wrap(Tv p) const
    {
        const Tv r = radiusValue;
        if (p >= r || p < -r)
        {
            p -= Tv(2) * r * std::floor((p + r) / (Tv(2) * r));
            if (p >= r)
                p -= Tv(2) * r;
        }
        return p;
    }

    Tv radiusValue;
    Tv phs;
    Tv factor = Tv(0);
    Tv inc = Tv(0);
};

} // namespace gam
