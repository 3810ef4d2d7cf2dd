#pragma once

#include <cstdint>

namespace gam::ipl
{

// Four-point cubic Hermite (Catmull-Rom) between x0 (f = 0) and x1 (f = 1):
// passes through the samples and reproduces quadratics exactly.
template <class T> inline T cubic(float f, T xm1, T x0, T x1, T x2)
{
    const T c1 = (x1 - xm1) * 0.5f;
    const T c2 = xm1 - x0 * 2.5f + x1 * 2.0f - x2 * 0.5f;
    const T c3 = (x2 - xm1) * 0.5f + (x0 - x1) * 1.5f;
    return ((c3 * f + c2) * f + c1) * f + x0;
}

// Reads a power-of-two ring at i + f from the samples i - 1 .. i + 2.
struct Cubic
{
    template <class T> static T read(const T* buf, std::uint32_t mask, std::uint32_t i, float f)
    {
        return cubic(f, buf[(i - 1) & mask], buf[i & mask], buf[(i + 1) & mask], buf[(i + 2) & mask]);
    }
};

} // namespace gam::ipl
