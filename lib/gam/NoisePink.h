#pragma once

// Pink noise by summing octave rows of white noise: on draw k the row given
// by the number of trailing zeros of k is renewed, so row r changes every
// 2^(r+1) draws; the output is the mean of the 12 rows and one fresh white
// value, in [-1, 1). Power falls about 3 dB per octave over the rows' span.

#include "gam/RNGLinCon.h"

#include <array>
#include <bit>
#include <cstdint>

namespace gam
{

template <class RNG = RNGLinCon> class NoisePink
{
public:
    static constexpr int rowCount = 12;

    explicit NoisePink(std::uint32_t seedValue = SeedSequence::next()) : rng(seedValue)
    {
        for (auto& r : rows)
        {
            r = rng.uniformS();
            sum += r;
        }
    }

    float operator()()
    {
        const int r = std::countr_zero(++counter);
        if (r < rowCount)
        {
            const float v = rng.uniformS();
            sum += v - rows[std::size_t(r)];
            rows[std::size_t(r)] = v;
        }
        return (sum + rng.uniformS()) * (1.0f / float(rowCount + 1));
    }

private:
    RNG rng;
    std::array<float, rowCount> rows{};
    float sum = 0.0f;
    std::uint32_t counter = 0;
};

} // namespace gam
