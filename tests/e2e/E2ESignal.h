#pragma once

// Measurements on rendered audio for the end-to-end tests: slices, levels and frequencies.
#include "support/SignalMeasures.h"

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

using zezi::measures::peak;
using zezi::measures::rms;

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

/** The fundamental of any periodic waveform (see measureFundamental) with lags up to the period of
    `lowestHz`; 0 unless x is longer than two of those periods. */
inline double fundamental(const std::vector<float>& x, double rate, double lowestHz)
{
    const int maxLag = static_cast<int>(std::ceil(rate / lowestHz));
    if (static_cast<int>(x.size()) - maxLag - 1 <= maxLag)
        return 0.0;
    return zezi::measures::measureFundamental(x, rate, maxLag);
}
} // namespace zezi::e2e::signal
