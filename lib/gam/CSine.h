#pragma once

// Complex sine: a phasor rotated each call by mul = decay x (cos w, sin w),
// w = 2 pi f / rate. operator() returns the phasor, then rotates it. The
// phasor and the rotation are public for owners that write them directly.

#include "gam/Domain.h"

#include <cmath>
#include <complex>

namespace gam
{

template <class Tv = float, class Td = DomainObserver> class CSine : public Td
{
public:
    using Complex = std::complex<Tv>;

    explicit CSine(Tv frequency = Tv(440), Tv amplitude = Tv(1), Tv decayFactor = Tv(1))
        : val(amplitude, Tv(0)), frq(frequency), ampValue(amplitude), decayValue(decayFactor)
    {
        compute();
    }

    void freq(Tv f)
    {
        if (std::isfinite(double(f)))
            frq = f;
        compute();
    }
    Tv freq() const { return frq; }

    // Per-call magnitude factor of the rotation (1: none).
    void decay(Tv factor)
    {
        decayValue = factor;
        compute();
    }

    // Rescales the phasor to amplitude a, keeping its angle; from (a, 0)
    // when the stored amplitude is 1e-6 or less.
    void amp(Tv a)
    {
        if (std::abs(ampValue) <= Tv(1e-6))
            val = Complex(a, Tv(0));
        else
            val *= a / ampValue;
        ampValue = a;
    }
    Tv amp() const { return ampValue; }

    // Back to (amplitude, 0).
    void reset() { val = Complex(ampValue, Tv(0)); }

    Complex operator()()
    {
        const Complex c = val;
        val *= mul;
        return c;
    }

    void onDomainChange(double) override { compute(); }

    Complex val; // the phasor
    Complex mul; // the rotation per call

private:
    void compute()
    {
        const double w = 6.283185307179586 * double(frq) * this->ups();
        mul = Complex(Tv(double(decayValue) * std::cos(w)), Tv(double(decayValue) * std::sin(w)));
    }

    Tv frq, ampValue, decayValue;
};

} // namespace gam
