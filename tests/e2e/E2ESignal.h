#pragma once

// Measurements on rendered audio for the end-to-end tests: slices, levels and frequencies.
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace zezi::e2e::signal
{
/** 12-TET at 440 Hz; fractional notes for bends. */
inline double noteFrequency(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

/** One channel's samples from `from` to `to` seconds. */
inline std::vector<float> slice(const juce::AudioBuffer<float>& audio, int channel, double rate, double from,
                                double to)
{
    const int start = std::clamp(static_cast<int>(std::lround(from * rate)), 0, audio.getNumSamples());
    const int end = std::clamp(static_cast<int>(std::lround(to * rate)), start, audio.getNumSamples());
    const float* p = audio.getReadPointer(channel);
    return {p + start, p + end};
}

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

inline bool allFinite(const std::vector<float>& x)
{
    return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

/** Frequency of a sine-like signal from its interpolated rising zero crossings; 0 with fewer than two. */
inline double zeroCrossingFrequency(const std::vector<float>& x, double rate)
{
    double first = -1.0, last = -1.0;
    int periods = -1;
    for (size_t n = 1; n < x.size(); ++n)
        if (x[n - 1] < 0.0f && x[n] >= 0.0f)
        {
            last = static_cast<double>(n - 1) + x[n - 1] / (x[n - 1] - x[n]);
            if (first < 0.0)
                first = last;
            ++periods;
        }
    return periods > 0 ? rate * periods / (last - first) : 0.0;
}

/** Amplitude of the component at f Hz, by correlation over the whole of x (best over many cycles). */
inline double amplitudeAt(const std::vector<float>& x, double f, double rate)
{
    std::complex<double> acc = 0.0;
    const auto step = std::polar(1.0, -2.0 * M_PI * f / rate);
    std::complex<double> w = 1.0;
    for (size_t n = 0; n < x.size(); ++n, w *= step)
        acc += static_cast<double>(x[n]) * w;
    return x.empty() ? 0.0 : 2.0 * std::abs(acc) / static_cast<double>(x.size());
}

/** The fundamental of any periodic waveform, by normalised autocorrelation of the mean-free signal: once
    the correlation has first fallen below 0.3, the shortest lag whose local peak comes within 0.02 of the
    best peak up to the period of `lowestHz` is the period, refined by a parabola. 0 when nothing
    correlates above 0.8, so noise and chaos measure as 0. */
inline double fundamental(const std::vector<float>& x, double rate, double lowestHz)
{
    const int maxLag = static_cast<int>(std::ceil(rate / lowestHz));
    const int n = static_cast<int>(x.size()) - maxLag - 1;
    if (n <= maxLag)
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
    for (int lag = std::max(first, 1); lag <= maxLag; ++lag)
    {
        const double a = r[static_cast<size_t>(lag - 1)], b = r[static_cast<size_t>(lag)],
                     d = r[static_cast<size_t>(lag + 1)];
        if (b < best - 0.02 || b < a || b < d)
            continue;
        const double denom = a - 2.0 * b + d;
        const double shift = denom != 0.0 ? 0.5 * (a - d) / denom : 0.0;
        return rate / (lag + shift);
    }
    return 0.0;
}
} // namespace zezi::e2e::signal
