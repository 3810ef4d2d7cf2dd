#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

// Counts the writes that can change what a parameter reads: its stored values, a modulation input's sums
// and mono flag, and which input it has. A reader that finds the count where it left it knows that every
// parameter still reads as it did then. Any thread raises it, after its write; one count serves the
// process, so another instance's writes only make a reader look again.
class ValueChangeMark
{
public:
    static std::uint64_t current() noexcept { return count.load(std::memory_order_acquire); }
    static void raise() noexcept { count.fetch_add(1, std::memory_order_release); }
    // A sum written over another: changed in any bit.
    static bool moved(float before, float after) noexcept
    {
        return std::bit_cast<std::uint32_t>(before) != std::bit_cast<std::uint32_t>(after);
    }
    static void raiseIfMoved(float before, float after) noexcept
    {
        if (moved(before, after))
            raise();
    }

private:
    static inline std::atomic<std::uint64_t> count{0};
};
