/*
 * Yields stepped noise from a register kept between calls: flipping bit b moves the output by 2^(b
 * - 31), so bit 30 moves it by 0.5.
 */
#include "synth/NoiseSource.h"

#include <algorithm>

float NoiseSource::blocky()
{
    const float u = blockGenerator.uniform();
    const auto bit = static_cast<unsigned>(u * 31.0f);
    blockRegister ^= 1u << bit;
    const float v = static_cast<float>(static_cast<std::int32_t>(blockRegister)) * (1.0f / 2147483648.0f);
    return std::clamp(v, -1.0f, 1.0f);
}
