#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

// A wet peak measured at a few values of one control, read between them on straight lines and held at the
// ends.
template <std::size_t N>
float wetPeakAt(const std::array<float, N>& points, const std::array<float, N>& peaks, float x)
{
    static_assert(N >= 2);
    x = std::clamp(x, points.front(), points.back());
    std::size_t i = 0;
    while (i + 2 < N && x > points[i + 1])
        ++i;
    const float t = (x - points[i]) / (points[i + 1] - points[i]);
    return peaks[i] + t * (peaks[i + 1] - peaks[i]);
}
