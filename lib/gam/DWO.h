#pragma once

// Differentiated parabolic wave triangle on a 32-bit phase: the phases before
// and after a step map onto x0, x1 in [-2, 2), p(x) = (|x| - 2) x, and the
// output (p(x1) - p(x0)) x -0.5 x scale with scale = -0.25 / increment in
// cycles (at least 1e-5 of a cycle in magnitude) runs from +1 at phase 0 to
// -1 at half a cycle. A negative frequency keeps the same wave.

#include "gam/Accum.h"

#include <algorithm>
#include <cmath>

namespace gam
{

template <class Tp = phsInc::Loop, class Td = DomainObserver> class DWO : public Accum<Tp, Td>
{
public:
    explicit DWO(float frequency = 440.0f, double phaseCycles = 0.0) : Accum<Tp, Td>(frequency, phaseCycles)
    {
        updateScale();
    }

    void freq(float f)
    {
        Accum<Tp, Td>::freq(f);
        updateScale();
    }
    float freq() const { return this->frq; }
    float diffScale() const { return scale; }

    float tri()
    {
        const std::uint32_t before = this->phs;
        this->phs += this->inc;
        const float x0 = toFloat4To8(before) - 6.0f;
        const float x1 = toFloat4To8(this->phs) - 6.0f;
        const float p0 = (std::abs(x0) - 2.0f) * x0;
        const float p1 = (std::abs(x1) - 2.0f) * x1;
        return (p1 - p0) * -0.5f * scale;
    }

    void onDomainChange(double r) override
    {
        Accum<Tp, Td>::onDomainChange(r);
        updateScale();
    }

private:
    void updateScale()
    {
        const double cycles = double(std::int32_t(this->inc)) * (1.0 / 4294967296.0);
        const double m = std::max(std::abs(cycles), 1e-5);
        scale = float(-0.25 / (cycles < 0.0 ? -m : m));
    }

    float scale = 0.0f;
};

} // namespace gam
