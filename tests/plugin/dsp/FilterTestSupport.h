#pragma once

#include "dsp/utilities/StereoFrame.h"

#include <cmath>
#include <functional>
#include <vector>

// Sine-response measurement for the filter tests.
namespace filtertest
{

inline constexpr double pi = 3.141592653589793;

inline double toDb(double gain)
{
    return 20.0 * std::log10(std::max(gain, 1.0e-12));
}

// Steady-state gain in dB of a mono process at frequency f: the sine runs for
// `settle` seconds, then the output's component at f is measured by
// correlation over a whole number of periods.
inline double gainDb(const std::function<float(float)>& process, double rate, double f,
                     double amplitude = 0.01, double settle = 0.3)
{
    const auto warm = static_cast<long>(settle * rate);
    const long periods = std::max(20L, static_cast<long>(std::ceil(0.2 * f)));
    const auto span = static_cast<long>(std::llround(periods * rate / f));
    double s = 0.0, c = 0.0;
    for (long n = 0; n < warm + span; ++n)
    {
        const double phase = 2.0 * pi * f * double(n) / rate;
        const float y = process(static_cast<float>(amplitude * std::sin(phase)));
        if (n >= warm)
        {
            s += double(y) * std::sin(phase);
            c += double(y) * std::cos(phase);
        }
    }
    const double a = 2.0 * std::sqrt(s * s + c * c) / double(span);
    return toDb(a / amplitude);
}

// The same for a stereo process, measured on the left and the right channel.
inline std::pair<double, double> stereoGainDb(const std::function<StereoFrame(StereoFrame)>& process,
                                              double rate, double f, double amplitude = 0.01,
                                              double settle = 0.3)
{
    std::vector<StereoFrame> out;
    double r = 0.0;
    const double l = gainDb(
        [&](float x)
        {
            const StereoFrame y = process({x, -x});
            out.push_back(y);
            return y.left;
        },
        rate, f, amplitude, settle);
    // Replays the recorded right channel through the same correlation.
    std::size_t i = 0;
    r = gainDb([&](float) { return -out[i++].right; }, rate, f, amplitude, settle);
    return {l, r};
}

inline bool isClean(float v)
{
    return std::isfinite(v) && std::fpclassify(v) != FP_SUBNORMAL;
}

} // namespace filtertest
