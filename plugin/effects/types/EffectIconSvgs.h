#pragma once

#include <cstddef>

// SVG pictures of the header switches that only the dynamics and waveset effects use.
namespace EffectIconSvgs
{
struct Svg
{
    const char* data;
    std::size_t size;
};

// "P": peak detection on, RMS off.
Svg peakOn();
Svg peakOff();
// "S": sidechain on, own input off.
Svg sidechainOn();
Svg sidechainOff();
// "SMOOTH": a straight line on, a staircase off.
Svg smoothGainOn();
Svg smoothGainOff();
} // namespace EffectIconSvgs
