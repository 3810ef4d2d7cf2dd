#pragma once

#include "dsp/utilities/StereoFrame.h"

#include <algorithm>
#include <cmath>

// The level a stereo-linked detector hears: the louder channel. One channel alone, a hard-panned signal
// or the two channels in opposite phase read as loud as a centred signal of the same peak.
inline float linkedLevel(StereoFrame detector) noexcept
{
    return std::max(std::fabs(detector.left), std::fabs(detector.right));
}
