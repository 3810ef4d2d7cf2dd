#pragma once

#include "synth/QMOscBase.h"

#include "gam/Domain.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Drives an oscillator kind as a unison section does: controls written and a pitch update every 100
// samples, one tick per sample.
namespace kindtest
{

constexpr double rate = 48000.0;
constexpr int updateInterval = 100;

struct Controls
{
    float sub = 1.0f;
    float p1 = 0.5f;
    float p2 = 0.5f;
    float p3 = 0.5f;
};

struct Render
{
    std::vector<float> left, right;
};

inline void applyControls(QMOscBase& kind, float hz, const Controls& c, bool stereo)
{
    kind.baseFrequency = hz;
    kind.subRatio = c.sub;
    kind.param1 = c.p1;
    kind.param2 = c.p2;
    kind.param3 = c.p3;
    if (stereo)
        kind.updatePitchStereo();
    else
        kind.updatePitch();
}

// Note start: state reset, phases to 0, first pitch update.
inline void start(QMOscBase& kind, float hz, const Controls& c, bool stereo)
{
    kind.resetState();
    kind.setPhase(0.0f);
    applyControls(kind, hz, c, stereo);
}

// Runs `settle` samples, then records `length`; mono renders fill both channels.
inline Render render(QMOscBase& kind, float hz, const Controls& c, bool stereo, int length, int settle = 0)
{
    Render r;
    r.left.reserve(static_cast<size_t>(length));
    r.right.reserve(static_cast<size_t>(length));
    for (int n = 0; n < settle + length; ++n)
    {
        if (n > 0 && n % updateInterval == 0)
            applyControls(kind, hz, c, stereo);
        const StereoFrame f = stereo ? kind.tickStereo() : StereoFrame{kind.tick(), 0.0f};
        if (n >= settle)
        {
            r.left.push_back(f.left);
            r.right.push_back(stereo ? f.right : f.left);
        }
    }
    return r;
}

inline double rms(const std::vector<float>& x)
{
    double s = 0.0;
    for (float v : x)
        s += static_cast<double>(v) * v;
    return x.empty() ? 0.0 : std::sqrt(s / static_cast<double>(x.size()));
}

inline float peak(const std::vector<float>& x)
{
    float m = 0.0f;
    for (float v : x)
        m = std::max(m, std::fabs(v));
    return m;
}

// Finite and never subnormal.
inline bool allNormal(const std::vector<float>& x)
{
    return std::all_of(x.begin(), x.end(),
                       [](float v) { return std::isfinite(v) && std::fpclassify(v) != FP_SUBNORMAL; });
}

// The fundamental in Hz by normalised autocorrelation: once the correlation has first fallen below 0.3,
// the shortest lag whose peak comes within 0.02 of the best peak up to maxLag is the period (refined by a
// parabola). 0 when nothing correlates above 0.8.
inline double measureFundamental(const std::vector<float>& x, double sampleRate, int maxLag)
{
    const int n = static_cast<int>(x.size()) - maxLag - 1;
    if (n <= 0)
        return 0.0;
    double mean = 0.0;
    for (float v : x)
        mean += v;
    mean /= static_cast<double>(x.size());
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = x[i] - mean;
    std::vector<double> r(static_cast<size_t>(maxLag + 2), 0.0);
    for (int lag = 0; lag <= maxLag + 1; ++lag)
    {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double a = y[static_cast<size_t>(i)], b = y[static_cast<size_t>(i + lag)];
            xy += a * b;
            xx += a * a;
            yy += b * b;
        }
        r[static_cast<size_t>(lag)] = xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
    }
    int first = 1;
    while (first <= maxLag && r[static_cast<size_t>(first)] >= 0.3)
        ++first;
    double best = 0.0;
    for (int lag = first; lag <= maxLag; ++lag)
        best = std::max(best, r[static_cast<size_t>(lag)]);
    if (best < 0.8)
        return 0.0;
    for (int lag = first; lag <= maxLag; ++lag)
    {
        const double a = r[static_cast<size_t>(lag - 1)], b = r[static_cast<size_t>(lag)],
                     d = r[static_cast<size_t>(lag + 1)];
        if (b < best - 0.02 || b < a || b < d)
            continue;
        const double denom = a - 2.0 * b + d;
        const double shift = denom != 0.0 ? 0.5 * (a - d) / denom : 0.0;
        return sampleRate / (lag + shift);
    }
    return 0.0;
}

} // namespace kindtest
