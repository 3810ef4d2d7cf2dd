#pragma once

#include <cmath>

// The split step after Vesk shaping: a sample moves away from zero by s (towards it when s is negative);
// samples within 1e-5 of zero stay where they are.
namespace vesksplit
{

// v squared, keeping v's sign (a zero gives -0).
inline float signedSquare(float v)
{
    return v > 0.0f ? v * v : -(v * v);
}

inline float split(float y, float s)
{
    if (std::fabs(y) < 1.0e-5f)
        return y;
    if (y > 0.0f)
        return y + s;
    if (y < 0.0f)
        return y - s;
    return y;
}

} // namespace vesksplit
