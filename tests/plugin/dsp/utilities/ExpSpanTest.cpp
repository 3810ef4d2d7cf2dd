#include "dsp/utilities/ExpSpan.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
// Float bit patterns from `first` on, `stride` apart, through expSpan in spans of `span` values against
// std::exp one by one; returns the values whose bits differ.
std::uint64_t differingExponentials(int form, std::uint64_t first, std::uint64_t last, std::uint64_t stride,
                                    int span)
{
    std::vector<float> in(static_cast<size_t>(span)), out(static_cast<size_t>(span));
    std::uint64_t differing = 0;
    for (std::uint64_t pattern = first; pattern <= last;)
    {
        int n = 0;
        for (; n < span && pattern <= last; ++n, pattern += stride)
            in[static_cast<size_t>(n)] = std::bit_cast<float>(static_cast<std::uint32_t>(pattern));
        out = in;
        expSpanForm(form, out.data(), n);
        for (int i = 0; i < n; ++i)
        {
            const float expected = std::exp(in[static_cast<size_t>(i)]);
            if (std::bit_cast<std::uint32_t>(expected) !=
                std::bit_cast<std::uint32_t>(out[static_cast<size_t>(i)]))
                ++differing;
        }
    }
    return differing;
}
} // namespace

// Every bit pattern a prime stride apart (NaNs, infinities, denormals, the overflow and underflow edges
// among them), in spans of 64 and of 7 (the tail one by one), and every 5th pattern between -4 and 4, where
// an envelope's bends take it: the library's bits each time, in every form this CPU has.
// ZEZI_EXP_EVERY_FLOAT=1 checks all 2^32 patterns.
TEST(ExpSpan, GivesTheLibrarysExponentialBitForBit)
{
    const bool every = std::getenv("ZEZI_EXP_EVERY_FLOAT") != nullptr;
    for (const int form : {1, 2})
    {
        if (!expSpanHasForm(form))
            continue;
        SCOPED_TRACE(form);
        EXPECT_EQ(differingExponentials(form, 0u, 0xffffffffu, every ? 1u : 997u, 64), 0u);
        EXPECT_EQ(differingExponentials(form, 3u, 0xffffffffu, 65521u, 7), 0u);
        EXPECT_EQ(differingExponentials(form, std::bit_cast<std::uint32_t>(-0.0f),
                                        std::bit_cast<std::uint32_t>(-4.0f), 5u, 64),
                  0u);
        EXPECT_EQ(differingExponentials(form, 0u, std::bit_cast<std::uint32_t>(4.0f), 5u, 64), 0u);
    }
}
