#pragma once

// 15-bit generator for code that expects the C library's rand() range
// 0..32767: x = 1103515245 x + 12345, result (x >> 16) & 32767.

#include "gam/SeedSequence.h"

#include <cstdint>

namespace gam
{

class Rand15
{
public:
    static constexpr int max = 32767;

    explicit Rand15(std::uint32_t seedValue = SeedSequence::next()) : x(seedValue) {}

    void seed(std::uint32_t s) { x = s; }
    std::uint32_t state() const { return x; }

    int operator()()
    {
        x = x * 1103515245u + 12345u;
        return int((x >> 16) & 0x7FFFu);
    }

private:
    std::uint32_t x;
};

} // namespace gam
