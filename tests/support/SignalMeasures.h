#pragma once

// Measurements on rendered samples shared by the unit and end-to-end tests: levels and the fundamental.
#include <algorithm>
#include <cmath>
#include <vector>

namespace zezi::measures
{

inline float peak(const std::vector<float>& x)
{
    float m = 0.0f;
    for (const float v : x)
        m = std::max(m, std::fabs(v));
    return m;
}

inline double rms(const std::vector<float>& x)
{
    double s = 0.0;
    for (const float v : x)
        s += static_cast<double>(v) * v;
    return x.empty() ? 0.0 : std::sqrt(s / static_cast<double>(x.size()));
}

// The fundamental in Hz of any periodic waveform, by normalised autocorrelation of the mean-free signal:
// once the correlation has first fallen below 0.3, the shortest lag whose local peak comes within 0.02 of
// the best peak up to maxLag is the period, refined by a parabola. 0 when nothing correlates above 0.8, so
// noise and chaos measure as 0, and 0 when x is no longer than maxLag + 1.
inline double measureFundamental(const std::vector<float>& x, double sampleRate, int maxLag)
{
    const int n = static_cast<int>(x.size()) - maxLag - 1;
    if (n <= 0)
        return 0.0;
    double mean = 0.0;
    for (const float v : x)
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

} // namespace zezi::measures
