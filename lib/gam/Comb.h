#pragma once

// Comb section on a delay line: d = delayed value, w = x + fbk d is written,
// output = ffd w + d. ffd = -fbk makes a Schroeder all-pass; ffd = 0 a
// feedback comb.

#include "gam/Delay.h"

#include <cmath>

namespace gam
{

template <class Tv = float, class Tipl = ipl::Linear, class Td = DomainObserver>
class Comb : public Delay<Tv, Tipl, Td>
{
public:
    Comb() = default;
    Comb(double maxDelaySeconds, double delaySeconds, float feedForward = 0.0f, float feedBack = 0.0f)
        : Delay<Tv, Tipl, Td>(maxDelaySeconds, delaySeconds), ff(feedForward), fb(feedBack)
    {
    }

    void ffd(float v) { ff = v; }
    float ffd() const { return ff; }
    void fbk(float v) { fb = v; }
    float fbk() const { return fb; }

    // Feedback for a 60 dB fall over t seconds at the current delay:
    // fbk = 0.001^(delay / |t|), negative for negative t, 0 for t = 0.
    void decay(float t)
    {
        if (!(t != 0.0f) || !std::isfinite(t))
        {
            fb = 0.0f;
            return;
        }
        const float g = float(std::pow(0.001, double(this->delay()) / std::abs(double(t))));
        fb = t > 0.0f ? g : -g;
    }

    Tv operator()(Tv x)
    {
        const Tv d = this->read();
        const Tv w = x + d * fb;
        this->write(w);
        return w * ff + d;
    }

private:
    float ff = 0.0f;
    float fb = 0.0f;
};

} // namespace gam
