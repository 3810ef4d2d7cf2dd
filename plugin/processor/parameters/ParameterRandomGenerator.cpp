/*
 * Steps a 32-bit state by multiplication and turns it into floats.
 */
#include "ParameterRandomGenerator.h"

#include "gam/SeedSequence.h"

#include <cstring>

namespace
{
// Odd, so multiplying modulo 2^32 never takes a non-zero state to zero.
constexpr uint32_t multiplier = 2891336453u;
} // namespace

ParameterRandomGenerator::ParameterRandomGenerator() : state(0)
{
    setSeed(gam::SeedSequence::next());
}

void ParameterRandomGenerator::setSeed(uint32_t seed) noexcept
{
    // A zero state would stay zero for ever under a pure multiplication.
    state = seed == 0 ? 1u : seed;
}

uint32_t ParameterRandomGenerator::next() noexcept
{
    state *= multiplier;
    return state;
}

float ParameterRandomGenerator::nextUniform() noexcept
{
    // Puts 23 state bits under the exponent of 1.0f: 0x80000000 gives 0x3FC00000, which is 1.5, so
    // 0.5 is returned.
    const uint32_t bits = 0x3F800000u | (next() >> 9);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value - 1.0f;
}
