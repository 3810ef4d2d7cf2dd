#pragma once

// Band-limited saw: a band-limited impulse train sum_{k=1..N} cos(k theta),
// scaled by 2 w / pi (w the increment in radians), through a leaky integrator
// y = itg y + v. The result approximates (2 / pi) sum sin(k theta) / k: a
// falling ramp from +1 to -1 per cycle, peaking near +-1.2 at the jump (Gibbs).

#include "gam/AccumPhase.h"
#include "gam/FastTrig.h"

#include <algorithm>
#include <cmath>

namespace gam
{

template <class Tv = float, class Td = DomainObserver> class Saw : public AccumPhase<Tv, Td>
{
public:
    explicit Saw(Tv frequency = Tv(440), Tv phase = Tv(0)) : AccumPhase<Tv, Td>(frequency, phase, Tv(kPi))
    {
        harmonicsMax();
    }

    // Harmonic count N = floor(n), at least 0.
    void harmonics(Tv n)
    {
        const Tv f = std::isfinite(double(n)) ? std::floor(n) : Tv(0);
        count = std::max(Tv(0), f);
    }
    Tv harmonics() const { return count; }
    // As many harmonics as fit below half the rate at the present frequency.
    void harmonicsMax()
    {
        const Tv f = std::abs(this->freq());
        harmonics(f > Tv(0) ? Tv(0.5 * this->spu()) / f : Tv(0));
    }

    Tv operator()(Tv itg = Tv(0.999))
    {
        const Tv theta = this->nextPhase();
        const float d = sinT7(float(theta) * 0.5f);
        Tv buzz;
        if (std::abs(d) < 1e-6f)
            buzz = count;
        else
            buzz = Tv((sinT7(wrapPi(float(theta) * (float(count) + 0.5f))) / d - 1.0f) * 0.5f);
        const Tv v = buzz * Tv(2.0 / kPi) * std::abs(this->phaseInc());
        integrator = integrator * itg + v;
        return integrator;
    }

    void zero() { integrator = Tv(0); }

private:
    Tv count = Tv(0);
    Tv integrator = Tv(0);
};

} // namespace gam
