/*
 * Passes seeding and draws straight to one generator member, adding no scaling.
 */
#pragma once

// White noise, uniform in [-1, 1).

#include "gam/RNGLinCon.h"

namespace gam
{

template <class RNG = RNGLinCon> class NoiseWhite
{
public:
    // SeedSequence::next() runs anew for each construction that omits the seed.
    explicit NoiseWhite(std::uint32_t seedValue = SeedSequence::next()) : rng(seedValue) {}

    void seed(std::uint32_t s) { rng.seed(s); }
    float operator()() { return rng.uniformS(); }

private:
    RNG rng;
};

} // namespace gam
