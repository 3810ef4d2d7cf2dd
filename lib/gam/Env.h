#pragma once

// Envelope of N curved segments between N + 1 levels. A segment from a to b
// with curvature c runs a + (b - a)(1 - e^(c p)) / (1 - e^c) over its
// fraction p; a curvature closer to 0 than 1e-5, in total or per tick, is
// moved to 1e-5 with its sign, which keeps the segment practically straight.
// Each call returns the value at the present position, then advances by
// 1 / (length x rate). At the sustain point (if it lies inside the envelope)
// the level holds until release(). A fresh envelope waits at the start of
// its first segment.

#include "gam/Domain.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gam
{

template <int N, class Tv = float, class Td = DomainObserver> class Env : public Td
{
public:
    Env()
    {
        lengths.fill(0.1);
        levels.fill(Tv(0));
        curves.fill(0.0);
        reset();
    }

    // Segment i's length in seconds (negative counts as 0).
    void length(int i, double seconds)
    {
        if (i < 0 || i >= N || !std::isfinite(seconds))
            return;
        lengths[std::size_t(i)] = std::max(0.0, seconds);
        if (i == stage)
            setup();
    }
    double length(int i) const { return lengths[std::size_t(std::clamp(i, 0, N - 1))]; }

    void level(int i, Tv v)
    {
        if (i >= 0 && i <= N)
            levels[std::size_t(i)] = v;
    }
    Tv level(int i) const { return levels[std::size_t(std::clamp(i, 0, N))]; }

    void curve(int i, double c)
    {
        if (i < 0 || i >= N || !std::isfinite(c))
            return;
        curves[std::size_t(i)] = c;
        if (i == stage)
            setup();
    }
    void curve(double c)
    {
        for (int i = 0; i < N; ++i)
            curve(i, c);
    }
    double curve(int i) const { return curves[std::size_t(std::clamp(i, 0, N - 1))]; }

    // The level the envelope holds at until release(); N or more: no hold.
    void sustainPoint(int i) { sustainAt = std::max(0, i); }
    int sustainPoint() const { return sustainAt; }

    // Restarts the first segment from level 0.
    void reset() { restartFrom(levels[0]); }
    // Restarts the first segment from the present output.
    void retrigger() { restartFrom(out); }

    // Leaves the sustain hold, or jumps from the present output to the
    // segment after the sustain point when that has not been reached yet.
    void release()
    {
        released = true;
        if (sustainAt < N && stage < sustainAt)
        {
            stage = sustainAt;
            from = out;
            pos = 0.0;
            setup();
        }
    }

    bool done() const { return stage >= N; }
    bool sustained() const { return !released && stage == sustainAt && stage < N; }
    int stageIndex() const { return stage; }
    Tv value() const { return out; }

    Tv operator()()
    {
        if (stage >= N)
            return out = levels[N];
        if (sustained())
            return out = from;
        const Tv to = levels[std::size_t(stage + 1)];
        const double shape = (1.0 - std::exp(crv * pos)) * invDenom;
        out = Tv(double(from) + double(to - from) * shape);
        pos += inc;
        // Past the end: the remainder of the tick carries into the next
        // segments, so segment lengths add up exactly.
        while (pos >= 1.0 && stage < N && !sustained())
        {
            const double ticksOver = (pos - 1.0) / inc;
            from = levels[std::size_t(stage + 1)];
            ++stage;
            setup();
            pos = sustained() ? 0.0 : ticksOver * inc;
        }
        return out;
    }

    void onDomainChange(double) override { setup(); }

private:
    void restartFrom(Tv v)
    {
        stage = 0;
        pos = 0.0;
        from = v;
        released = false;
        setup();
    }

    void setup()
    {
        if (stage >= N)
            return;
        const double ticks = lengths[std::size_t(stage)] * this->spu();
        inc = ticks > 1.0 ? 1.0 / ticks : 1.0;
        double c = curves[std::size_t(stage)];
        if (std::abs(c * inc) < 1e-5)
            c = std::copysign(1e-5, c) / inc;
        if (std::abs(c) < 1e-5)
            c = std::copysign(1e-5, c);
        crv = c;
        invDenom = 1.0 / (1.0 - std::exp(c));
    }

    std::array<double, N> lengths;
    std::array<Tv, N + 1> levels;
    std::array<double, N> curves;
    int sustainAt = N;
    int stage = 0;
    bool released = false;
    double pos = 0.0, inc = 1.0, crv = 1e-5, invDenom = 1.0;
    Tv from = Tv(0), out = Tv(0);
};

} // namespace gam
