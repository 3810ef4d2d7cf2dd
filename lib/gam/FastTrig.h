#pragma once

// Polynomial sines and cosines for oscillators.

#include <cmath>

namespace gam
{

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kHalfPi = 1.57079632679490f;
inline constexpr float kQuarterPi = 0.78539816339745f;

// Folds x into [-pi, pi).
inline float wrapPi(float x)
{
    constexpr float twoPi = 6.28318530717959f;
    if (x >= kPi || x < -kPi)
    {
        x -= twoPi * std::floor((x + kPi) * (1.0f / twoPi));
        if (x >= kPi) // rounding at the edge
            x -= twoPi;
    }
    return x;
}

namespace detail
{
inline float taylorSin7(float x)
{
    const float x2 = x * x;
    return x * (1.0f - x2 * (1.0f / 6.0f - x2 * (1.0f / 120.0f - x2 * (1.0f / 5040.0f))));
}

inline float taylorCos8(float x)
{
    const float x2 = x * x;
    return 1.0f - x2 * (0.5f - x2 * (1.0f / 24.0f - x2 * (1.0f / 720.0f - x2 * (1.0f / 40320.0f))));
}
} // namespace detail

// sin x for x in [-pi, pi]: the 7th-order Taylor polynomial for |x| < pi/4,
// otherwise the 8th-order cosine polynomial of x -/+ pi/2 (error below 3e-5).
inline float sinT7(float x)
{
    if (x < kQuarterPi && x > -kQuarterPi)
        return detail::taylorSin7(x);
    return x > 0.0f ? detail::taylorCos8(x - kHalfPi) : -detail::taylorCos8(x + kHalfPi);
}

// cos x for x in [-pi, pi]: the 8th-order Taylor polynomial of |x| up to pi/2,
// mirrored about pi/2 beyond (error below 3e-5).
inline float cosT8(float x)
{
    const float a = std::abs(x);
    return a <= kHalfPi ? detail::taylorCos8(a) : -detail::taylorCos8(kPi - a);
}

// sin(pi x) for x in [-1, 1]: x (1 - x^2)(c1 + c3 x^2 + c5 x^4 + c7 x^6), a
// 9th-order fit with exact zeros at 0 and +-1 (error below 7e-6).
inline float sinPi9(float x)
{
    const float x2 = x * x;
    return x * (1.0f - x2) * (3.14152115f + x2 * (-2.02477323f + x2 * (0.517491658f + x2 * -0.0636901296f)));
}

} // namespace gam
