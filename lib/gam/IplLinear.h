#pragma once

#include <cstdint>

namespace gam::ipl
{

// Linear interpolation between x0 (f = 0) and x1 (f = 1).
template <class T> inline T linear(float f, T x0, T x1)
{
    return x0 + (x1 - x0) * f;
}

// Reads a power-of-two ring at i + f, f in [0, 1).
struct Linear
{
    template <class T> static T read(const T* buf, std::uint32_t mask, std::uint32_t i, float f)
    {
        return buf[i & mask] * (1.0f - f) + buf[(i + 1) & mask] * f;
    }
};

} // namespace gam::ipl
