#pragma once

#include "gam/RNGLinCon.h"
#include "gam/RNGMulCon.h"

#include <cstdint>

// One channel of the Noise kind: white noise, and blocky noise from a register whose bits flip one at a
// time, so that it moves in large and small steps.
struct NoiseSource
{
    // Uniform in [-1, 1).
    float white() { return whiteGenerator.uniformS(); }
    // Flips one random bit of the register and reads it as a signed fraction.
    float blocky();

    gam::RNGLinCon whiteGenerator;
    std::uint32_t blockRegister = 0;
    gam::RNGMulCon blockGenerator;
};
