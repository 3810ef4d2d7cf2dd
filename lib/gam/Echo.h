#pragma once

// Feedback echo with a one-pole filter in its loop: d = delayed value,
// s = fbk d + c s, s + x is written, output = d.

#include "gam/Delay.h"
#include "gam/Loop1P.h"

#include <cmath>

namespace gam
{

template <class Tv = float, class Tipl = ipl::Linear, class Td = DomainObserver>
class Echo : public Delay<Tv, Tipl, Td>
{
public:
    Echo() = default;
    Echo(double maxDelaySeconds, double delaySeconds, float feedBack = 0.0f, float damping = 0.0f)
        : Delay<Tv, Tipl, Td>(maxDelaySeconds, delaySeconds), fb(feedBack), filter(Tv(damping))
    {
    }

    void fbk(float v) { fb = v; }
    float fbk() const { return fb; }

    // Loop gain for a 60 dB fall over t seconds: 0.001^(delay / t); 0 for t <= 0.
    void decay(float t)
    {
        decaySeconds = t;
        fb =
            (t > 0.0f && std::isfinite(t)) ? float(std::pow(0.001, double(this->delay()) / double(t))) : 0.0f;
    }
    float decay() const { return decaySeconds; }

    // Coefficient c of the loop filter.
    void damping(float c) { filter.coef(Tv(c)); }
    float damping() const { return float(filter.coef()); }

    Loop1P<Tv>& loop() { return filter; }

    Tv operator()(Tv x)
    {
        const Tv d = this->read();
        const Tv s = filter(d * fb);
        this->write(s + x);
        return d;
    }

    // Zeroes the ring and the loop state.
    void zero()
    {
        Delay<Tv, Tipl, Td>::zero();
        filter.zero();
    }

private:
    float fb = 0.0f;
    float decaySeconds = 0.0f;
    Loop1P<Tv> filter;
};

} // namespace gam
