#pragma once

#include <bit>
#include <cstdint>

// Equal bit for bit: tells -0 from +0 and finds a NaN equal to itself.
inline bool sameBits(float a, float b) noexcept
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
