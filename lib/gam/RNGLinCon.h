#pragma once

// Linear congruential generator: x = 1664525 x + 1013904223 mod 2^32. Every
// draw advances the state first.

#include "gam/Phase32.h"
#include "gam/SeedSequence.h"

#include <cstdint>

namespace gam
{

class RNGLinCon
{
public:
    explicit RNGLinCon(std::uint32_t seedValue = SeedSequence::next()) : x(seedValue) {}

    void seed(std::uint32_t s) { x = s; }
    std::uint32_t state() const { return x; }

    std::uint32_t operator()() { return x = x * 1664525u + 1013904223u; }
    // Uniform in [0, 1) from the top 23 bits.
    float uniform() { return toFloat1To2((*this)()) - 1.0f; }
    // Uniform in [-1, 1) from the top 23 bits.
    float uniformS() { return toFloat2To4((*this)()) - 3.0f; }

private:
    std::uint32_t x;
};

} // namespace gam
