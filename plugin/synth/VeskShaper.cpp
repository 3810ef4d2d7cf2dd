/*
 * Derives the curve's two coefficients from an amount and bends samples with them.
 */
#include "synth/VeskShaper.h"

#include <cmath>

float VeskShaper::setAmount(float x)
{
    // The 0.99 keeps both divisors below nonzero at x = +-1.
    const float k = x > 0.0f ? x * x * 0.99f : x * x * -0.99f;
    amount = k;
    offset = (1.0f - k) / (1.0f + k);
    slope = 4.0f * k / ((1.0f + k) * (1.0f - k));
    return offset;
}

float VeskShaper::shape(float v) const
{
    if (std::fabs(v) < 1.0e-5f)
        return v;
    return (slope + offset) * v / (slope * std::fabs(v) + offset);
}
