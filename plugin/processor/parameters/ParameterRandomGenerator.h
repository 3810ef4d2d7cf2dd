#pragma once

#include <cstdint>

/** The private random source of one parameter: a multiplicative linear congruential generator
    (state := state * 2891336453 mod 2^32). Each new generator takes the next seed of the owning
    instance's seed sequence (gam::SeedSequence); tests set the seed directly. */
class ParameterRandomGenerator
{
public:
    ParameterRandomGenerator();

    /** A uniform value in [0, 1): the top 23 bits of the advanced state as the mantissa of a float in
        [1, 2), minus 1. */
    float nextUniform() noexcept;

    /** Advances the state by one step and returns it. */
    uint32_t next() noexcept;

    void setSeed(uint32_t seed) noexcept;
    uint32_t getState() const noexcept { return state; }

private:
    uint32_t state;
};
