#pragma once

#include "dsp/utilities/QMInterpolator.h"

#include <bit>
#include <cstdint>

// Skips the steps of a group of plain QMInterpolator smoothers while they rest. A single-precision
// one-pole ends on a value that its step returns unchanged (often a few ulps from the target), and a
// step is a function of the value, the target and the coefficient alone: once a pass over the group
// left every value as it was, bit for bit, every later pass would too, until a target, a value, the
// time or the rate moves. The owner calls wake() wherever it writes any of them; a new rate wakes
// the group by itself.
class QMSmootherRest
{
public:
    void wake() noexcept { resting = false; }

    // Whether this sample's pass may be skipped.
    bool skip(double rate) noexcept
    {
        if (std::bit_cast<std::uint64_t>(rate) != std::bit_cast<std::uint64_t>(restRate))
        {
            restRate = rate;
            resting = false;
        }
        return resting;
    }

    // One smoother's step (its getNextValue()), noting whether it moved.
    float step(QMInterpolator& s) noexcept
    {
        const auto before = std::bit_cast<std::uint32_t>(s.current);
        s.QMInterpolator::step();
        moved |= before ^ std::bit_cast<std::uint32_t>(s.current);
        return s.current;
    }

    // Ends a pass: the group rests when nothing in it moved.
    void finishPass() noexcept
    {
        resting = moved == 0;
        moved = 0;
    }

private:
    bool resting = false;
    double restRate = 0.0;
    std::uint32_t moved = 0;
};
