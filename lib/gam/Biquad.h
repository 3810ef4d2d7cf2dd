#pragma once

// Two-pole, two-zero filter with the classic cookbook responses, direct form II.
// The resonance setter takes Q and keeps 0.5 / Q, the factor alpha = sin(w) * res
// uses; coefficients are public to read so wrappers can run their own states.

#include "gam/Domain.h"
#include "gam/FilterType.h"

#include <algorithm>
#include <cmath>

namespace gam
{

template <class Tv = float, class Tp = double, class Td = DomainObserver> class Biquad : public Td
{
public:
    explicit Biquad(Tp frequency = Tp(1000), Tp q = Tp(0.707), FilterType t = LOW_PASS)
        : frq(frequency), resonance(Tp(0.5) / q), kind(t)
    {
        compute();
    }

    // Hz; the response is computed at a cutoff held inside (0, 0.4999 x rate)
    // so the poles stay inside the unit circle right up to Nyquist.
    void freq(Tp f)
    {
        if (std::isfinite(double(f)))
            frq = f;
        compute();
    }
    Tp freq() const { return frq; }

    // Q; values below 0.001 (or not finite) count as 0.001.
    void res(Tp q)
    {
        if (!(q >= Tp(0.001)))
            q = Tp(0.001);
        resonance = Tp(0.5) / q;
        compute();
    }
    Tp res() const { return Tp(0.5) / resonance; }
    // The stored form, 0.5 / Q.
    Tp resInternal() const { return resonance; }

    void type(FilterType t)
    {
        kind = t;
        compute();
    }
    FilterType type() const { return kind; }

    void set(Tp f, Tp q, FilterType t)
    {
        if (std::isfinite(double(f)))
            frq = f;
        kind = t;
        res(q);
    }

    Tv operator()(Tv x)
    {
        const Tp w = Tp(x) - a1v * Tp(w1) - a2v * Tp(w2);
        const Tp y = b0v * w + b1v * Tp(w1) + b2v * Tp(w2);
        w2 = w1;
        w1 = Tv(w);
        return Tv(y);
    }

    void zero() { w1 = w2 = Tv(0); }

    Tp b0() const { return b0v; }
    Tp b1() const { return b1v; }
    Tp b2() const { return b2v; }
    Tp a1() const { return a1v; }
    Tp a2() const { return a2v; }

    void onDomainChange(double) override { compute(); }

    Tv w1 = Tv(0); // last intermediate value
    Tv w2 = Tv(0); // the one before

private:
    void compute()
    {
        constexpr double twoPi = 6.283185307179586476925;
        const double fn = std::clamp(double(frq) * this->ups(), 1e-7, 0.4999);
        const double w = twoPi * fn;
        const double c = std::cos(w);
        const double s = std::sin(w);
        const double alpha = s * double(resonance);
        const double a0 = 1.0 / (1.0 + alpha);
        a1v = Tp(-2.0 * c * a0);
        a2v = Tp((1.0 - alpha) * a0);
        switch (kind)
        {
        case HIGH_PASS:
            b0v = Tp((1.0 + c) * 0.5 * a0);
            b1v = Tp(-(1.0 + c) * a0);
            b2v = b0v;
            break;
        case BAND_PASS_UNIT:
            b0v = Tp(alpha * a0);
            b1v = Tp(0);
            b2v = -b0v;
            break;
        case BAND_PASS_SKIRT:
            b0v = Tp(s * 0.5 * a0);
            b1v = Tp(0);
            b2v = -b0v;
            break;
        case LOW_PASS:
        default: // unknown numbers filter as low-pass
            b0v = Tp((1.0 - c) * 0.5 * a0);
            b1v = Tp((1.0 - c) * a0);
            b2v = b0v;
            break;
        }
    }

    Tp frq;
    Tp resonance;
    FilterType kind;
    Tp b0v = Tp(0), b1v = Tp(0), b2v = Tp(0), a1v = Tp(0), a2v = Tp(0);
};

} // namespace gam
