/*
 * Merges two samples into one, by bit logic or through a diode-like curve. The bitwise operators
 * turn both floats into integer codes, combine the bits and scale the result back. diodeRing stays
 * in floating point, bending a + 2b and a - 2b separately before adding them.
 */
#include "synth/CombiningOperators.h"

#include "synth/SampleCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace combine
{

float bitSelectMix(float a, float b)
{
    const auto A = static_cast<std::uint32_t>(samplecode::signed31(a));
    const auto B = static_cast<std::uint32_t>(samplecode::signed31(b));
    // Bits 31 and 30 fall outside the mask, so A's bit 29 becomes the result's sign.
    const std::uint32_t shiftedA = A << 2;
    // Where the mask is set the bit comes from B >> 2, elsewhere from A << 2.
    const std::uint32_t r = (((B >> 2) ^ shiftedA) & 0x33333333u) ^ shiftedA;
    return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(r)) * (1.0 / 2147483648.0) * 0.5);
}

float compareInvert(float a, float b)
{
    const std::uint32_t A = samplecode::unsigned32(a);
    const std::uint32_t B = samplecode::unsigned32(b);
    return samplecode::fromUnsigned32(A <= B ? ~A : A);
}

namespace
{
// Stops at bit pairs: 0b1111 becomes 0x33.
std::uint32_t spread16(std::uint32_t q)
{
    q = (q | (q << 8)) & 0x00FF00FFu;
    q = (q | (q << 4)) & 0x0F0F0F0Fu;
    q = (q | (q << 2)) & 0x33333333u;
    return q;
}
} // namespace

float interleaveBits(float a, float b)
{
    const std::uint32_t c = spread16(samplecode::code16(a));
    const std::uint32_t d0 = spread16(samplecode::code16(b));
    // The merge leaves a's bits on even places and b's on odd: codes 3 and 0 give 5, 0 and 3 give
    // 10.
    const std::uint32_t d = d0 | (d0 << 1);
    const std::uint32_t r = (c & 0x55555555u) | ((((d ^ c) & 0x2AAAAAAAu) ^ d) << 1);
    return samplecode::fromUnsigned32(r);
}

float notOrShift(float a, float b)
{
    const std::uint32_t A = samplecode::unsigned32(a);
    const std::uint32_t B = samplecode::unsigned32(b);
    return samplecode::fromUnsigned32(~A | (B >> 1));
}

namespace
{
double diodeCurve(float x)
{
    const double u = std::fabs(static_cast<double>(x)) - 0.667;
    // Twice u when positive, else 0, without a branch.
    const double w = u + std::fabs(u);
    return w * w * 0.1729906329090425;
}

double signOf(float x)
{
    return x > 0.0f ? 1.0 : -1.0;
}
} // namespace

float diodeRing(float a, float b)
{
    const float p = a + 2.0f * b;
    const float q = a - 2.0f * b;
    const double y = std::clamp(signOf(q) * diodeCurve(q) + signOf(p) * diodeCurve(p), -2.0, 2.0);
    const double z = 2.0 * y;
    // Peaks at 1 for |y| = 1, then folds back to 0 at the clamp's limit.
    return static_cast<float>(z * (1.0 - std::fabs(z) * 0.25));
}

} // namespace combine
