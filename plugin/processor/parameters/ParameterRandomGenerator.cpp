#include "ParameterRandomGenerator.h"

#include <atomic>
#include <chrono>
#include <cstring>

namespace
{
constexpr uint32_t multiplier = 2891336453u;

std::atomic<uint32_t>& seedSequence()
{
    static std::atomic<uint32_t> sequence{
        (uint32_t)std::chrono::steady_clock::now().time_since_epoch().count() ^
        (uint32_t)std::chrono::system_clock::now().time_since_epoch().count()};
    return sequence;
}
} // namespace

ParameterRandomGenerator::ParameterRandomGenerator() : state(0)
{
    setSeed(nextSeed());
}

uint32_t ParameterRandomGenerator::nextSeed() noexcept
{
    // A linear congruential walk gives every new generator a different start.
    auto& sequence = seedSequence();
    uint32_t current = sequence.load(std::memory_order_relaxed);
    uint32_t next;
    do
    {
        next = current * 1664525u + 1013904223u;
    } while (!sequence.compare_exchange_weak(current, next, std::memory_order_relaxed));
    return next;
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
    const uint32_t bits = 0x3F800000u | (next() >> 9);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value - 1.0f;
}
