#pragma once

// Two-pole band-pass resonator y = g x + c1 y1 - r^2 y2 with pole radius
// r = exp(-pi x width / rate). The input gain g makes the gain exactly 1 at
// the centre frequency, whatever the width. A retune keeps the amplitude of
// the ring in progress.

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
    // A ring in progress, which a rate change keeps at its amplitude.
    bool ringing() const { return y1 != Tv(0) || y2 != Tv(0); }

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
        const double before = squaredAmplitude();
        c1 = Tp(a1);
        c2 = Tp(a2);
        g = Tp(std::sqrt(re * re + im * im));
        keepAmplitude(before);
    }

    // The amplitude^2 of the damped sinusoid the state holds under the current coefficients:
    // y1^2 - c1 y1 y2 + c2 y2^2 over r^2 sin^2 w = c2 - c1^2 / 4, both in double from the stored
    // coefficients. 0 without a ring or without complex poles.
    double squaredAmplitude() const
    {
        const double a = double(c1), b = double(c2), u = double(y1), v = double(y2);
        const double form = u * u - a * u * v + b * v * v;
        const double sine = b - 0.25 * a * a;
        return form > 0.0 && sine > 0.0 ? form / sine : 0.0;
    }

    // Taken over as it stands, a state read under new coefficients rings louder by up to
    // sin(w before) / sin(w after) (a thousandfold from 18 kHz down to 60 Hz at 192 kHz), and
    // repeated retunes pump the ring without bound: rescale it to the amplitude it had.
    void keepAmplitude(double before)
    {
        const double after = squaredAmplitude();
        if (!(before > 0.0 && after > 0.0) || before == after)
            return;
        const double k = std::sqrt(before / after);
        y1 = Tv(double(y1) * k);
        y2 = Tv(double(y2) * k);
    }

    Tp frq, bw;
    Tp c1 = Tp(0), c2 = Tp(0), g = Tp(1);
    Tv y1 = Tv(0), y2 = Tv(0);
};

} // namespace gam
