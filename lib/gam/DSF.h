#pragma once

// Discrete summation formula: sum_{k=0..N-1} a^k sin(theta + k beta), with the
// carrier theta at f and beta at f x ratio, so partial k sounds at
// f (1 + k ratio). The sum is scaled by (1 - |a|) / (1 - |a|^N), the inverse of
// its largest possible peak, so the output never leaves [-1, 1] and a = 0 is a
// unit sine. |a| is held at or below 0.999.

#include "gam/Domain.h"
#include "gam/FastTrig.h"

#include <algorithm>
#include <cmath>

namespace gam
{

template <class Tv = float, class Td = DomainObserver> class DSF : public Td
{
public:
    explicit DSF(Tv frequency = Tv(440), Tv ratio = Tv(1), Tv ampRatio = Tv(0.5), Tv harmonicCount = Tv(8))
        : frq(frequency), ratioValue(ratio)
    {
        this->ampRatio(ampRatio);
        harmonics(harmonicCount);
        compute();
    }

    void freq(Tv f)
    {
        if (std::isfinite(double(f)))
            frq = f;
        compute();
    }
    Tv freq() const { return frq; }

    void freqRatio(Tv r)
    {
        if (std::isfinite(double(r)))
            ratioValue = r;
        compute();
    }
    Tv freqRatio() const { return ratioValue; }

    void ampRatio(Tv a)
    {
        a = std::isfinite(double(a)) ? std::clamp(a, Tv(-0.999), Tv(0.999)) : Tv(0);
        aValue = a;
        updateGain();
    }
    Tv ampRatio() const { return aValue; }

    // N = floor(n), at least 0.
    void harmonics(Tv n)
    {
        count = (std::isfinite(double(n)) && n > Tv(0)) ? int(std::floor(n)) : 0;
        updateGain();
    }
    Tv harmonics() const { return Tv(count); }

    // Carrier phase in radians; the modulator phase follows as phase x ratio.
    void phase(Tv p)
    {
        theta = wrapPi(float(p));
        beta = wrapPi(float(p * ratioValue));
    }

    Tv operator()()
    {
        if (count == 0)
        {
            advance();
            return Tv(0);
        }
        const float a = float(aValue);
        const float t = theta, b = beta;
        const float aN = float(aPowN);
        const float num = sinT7(t) - a * sinT7(wrapPi(t - b)) - aN * sinT7(wrapPi(t + float(count) * b)) +
                          aN * a * sinT7(wrapPi(t + float(count - 1) * b));
        const float den = 1.0f - 2.0f * a * cosT8(b) + a * a;
        advance();
        return Tv(num / den * float(gain));
    }

    void onDomainChange(double) override { compute(); }

private:
    void advance()
    {
        theta = wrapPi(theta + incC);
        beta = wrapPi(beta + incM);
    }

    void compute()
    {
        const double w = 6.283185307179586 * double(frq) * this->ups();
        incC = float(w);
        incM = float(w * double(ratioValue));
    }

    void updateGain()
    {
        const double a = std::abs(double(aValue));
        aPowN = std::pow(double(aValue), count);
        const double peak = a == 0.0 ? 1.0 : (1.0 - std::pow(a, count)) / (1.0 - a);
        gain = peak > 0.0 ? 1.0 / peak : 0.0;
    }

    Tv frq, ratioValue;
    Tv aValue = Tv(0.5);
    int count = 8;
    double aPowN = 0.0, gain = 1.0;
    float theta = 0.0f, beta = 0.0f, incC = 0.0f, incM = 0.0f;
};

} // namespace gam
