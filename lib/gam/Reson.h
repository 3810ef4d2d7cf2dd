#pragma once

// Two-pole band-pass resonator y = g x + c1 y1 - r^2 y2 with pole radius
// r = exp(-pi x width / rate). The input gain g makes the gain exactly 1 at
// the centre frequency, whatever the width.

#include "gam/Domain.h"

#include <algorithm>
#include <cmath>

namespace gam
{

template <class Tv = float, class Tp = float, class Td = DomainObserver> class Reson : public Td
{
public:
    explicit Reson(Tp frequency = Tp(1000), Tp widthHz = Tp(100)) : frq(frequency), bw(widthHz) { compute(); }

    // Centre in Hz, held inside [0, rate / 2].
    void freq(Tp f)
    {
        if (std::isfinite(double(f)))
            frq = f;
        compute();
    }
    Tp freq() const { return frq; }

    // Bandwidth in Hz, at least 0.
    void width(Tp w)
    {
        if (std::isfinite(double(w)))
            bw = std::max(Tp(0), w);
        compute();
    }
    Tp width() const { return bw; }

    void set(Tp f, Tp w)
    {
        if (std::isfinite(double(f)))
            frq = f;
        width(w);
    }

    Tv operator()(Tv x)
    {
        const Tv y = Tv(g * x + c1 * y1 - c2 * y2);
        y2 = y1;
        y1 = y;
        return y;
    }

    void zero() { y1 = y2 = Tv(0); }

    Tp gain() const { return g; }

    void onDomainChange(double) override { compute(); }

private:
    void compute()
    {
        constexpr double pi = 3.141592653589793238463;
        const double w = 2.0 * pi * std::clamp(double(frq) * this->ups(), 0.0, 0.5);
        const double r = std::exp(-pi * double(bw) * this->ups());
        const double a1 = 2.0 * r * std::cos(w);
        const double a2 = r * r;
        // |1 - a1 e^-jw + a2 e^-2jw| at the centre
        const double re = 1.0 - a1 * std::cos(w) + a2 * std::cos(2.0 * w);
        const double im = a1 * std::sin(w) - a2 * std::sin(2.0 * w);
        c1 = Tp(a1);
        c2 = Tp(a2);
        g = Tp(std::sqrt(re * re + im * im));
    }

    Tp frq, bw;
    Tp c1 = Tp(0), c2 = Tp(0), g = Tp(1);
    Tv y1 = Tv(0), y2 = Tv(0);
};

} // namespace gam
