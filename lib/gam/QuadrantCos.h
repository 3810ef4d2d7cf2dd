#pragma once

// Polynomial cosine with the argument reduced in double precision and folded
// into the quadrant around 0, pi/2 or pi before the polynomial runs: the
// 8th-order Taylor cosine within pi/4 of 0 or pi, the 7th-order Taylor sine
// of pi/2 - |x| in between. Its zeros sit exactly at +-pi/2 (error below
// 3e-6 elsewhere), so a ratio whose denominator is this cosine near its zero
// stays well conditioned; cosT8 evaluates its polynomial out to pi/2, where
// it is 2.5e-5 off.

#include "gam/FastTrig.h"

#include <cmath>

namespace gam
{

inline float cosQuadrant8(double x)
{
    constexpr double pi = 3.14159265358979323846;
    if (!std::isfinite(x))
        return 0.0f;
    if (x >= pi || x < -pi)
        x -= 2.0 * pi * std::floor((x + pi) / (2.0 * pi));
    const double a = std::fabs(x);
    if (a <= 0.25 * pi)
        return detail::taylorCos8(static_cast<float>(a));
    if (a <= 0.75 * pi)
        return detail::taylorSin7(static_cast<float>(0.5 * pi - a));
    return -detail::taylorCos8(static_cast<float>(pi - a));
}

} // namespace gam
