#pragma once

// Helpers for 32-bit fixed-point phases (one cycle = 2^32).

#include <cmath>
#include <cstdint>
#include <cstring>

namespace gam
{

// v rounded to the nearest integer (ties to even), modulo 2^32. Not finite: 0.
inline std::uint32_t round32(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (std::abs(v) < 2251799813685248.0) // 2^51: the low word of v + 1.5 x 2^52
    {
        const double t = v + 6755399441055744.0;
        std::uint64_t bits;
        std::memcpy(&bits, &t, sizeof bits);
        return std::uint32_t(bits);
    }
    const double r = std::nearbyint(v);
    return std::uint32_t(std::int64_t(std::fmod(r, 4294967296.0)));
}

// The float with the top 23 bits of u as its mantissa, in [1, 2).
inline float toFloat1To2(std::uint32_t u)
{
    const std::uint32_t bits = (u >> 9) | 0x3F800000u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The same in [2, 4): 2 + u / 2^31 with the low 9 bits dropped.
inline float toFloat2To4(std::uint32_t u)
{
    const std::uint32_t bits = (u >> 9) | 0x40000000u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The same in [4, 8).
inline float toFloat4To8(std::uint32_t u)
{
    const std::uint32_t bits = (u >> 9) | 0x40800000u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A phase as a fraction of a cycle, [0, 1), from the top 23 bits.
inline float unitPhase(std::uint32_t u)
{
    return toFloat1To2(u) - 1.0f;
}

namespace phsInc
{
// Phase increment policy: the phase wraps modulo 2^32 (the only policy used).
struct Loop
{
};
} // namespace phsInc

} // namespace gam
