#pragma once

// DC blocker: s' = c s + x, y = s' - s, with c = exp(-pi x width / rate).

#include "gam/Domain.h"

#include <algorithm>
#include <cmath>

namespace gam
{

template <class Tv = float, class Td = DomainObserver> class BlockDC : public Td
{
public:
    explicit BlockDC(double widthHz = 35.0) : bw(widthHz) { compute(); }

    void width(double hz)
    {
        if (std::isfinite(hz))
            bw = std::max(0.0, hz);
        compute();
    }
    double width() const { return bw; }
    Tv coef() const { return c; }

    Tv operator()(Tv x)
    {
        const Tv next = s * c + x;
        const Tv y = next - s;
        s = next;
        return y;
    }

    Tv state() const { return s; }
    void zero() { s = Tv(0); }
    // The state after a constant input x for ever: x passes as 0 from the next sample on.
    void settle(Tv x) { s = c < Tv(1) ? x / (Tv(1) - c) : Tv(0); }

    void onDomainChange(double) override { compute(); }

private:
    void compute()
    {
        constexpr double pi = 3.141592653589793238463;
        c = Tv(std::exp(-pi * bw * this->ups()));
    }

    double bw;
    Tv c = Tv(0);
    Tv s = Tv(0);
};

} // namespace gam
