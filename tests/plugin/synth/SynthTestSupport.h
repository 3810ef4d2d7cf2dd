#pragma once

#include "gam/FFT.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace synthtest
{

// Amplitude of the component at f Hz, by correlation over the whole signal (exact when it holds whole
// cycles of every component present).
inline double amplitudeAt(const std::vector<float>& x, double f, double rate)
{
    const double w = 2.0 * M_PI * f / rate;
    std::complex<double> acc = 0.0;
    for (size_t n = 0; n < x.size(); ++n)
        acc += static_cast<double>(x[n]) * std::exp(std::complex<double>(0.0, -w * static_cast<double>(n)));
    return 2.0 * std::abs(acc) / static_cast<double>(x.size());
}

// Magnitude spectrum (linear) of the first 2^k samples under a 4-term Blackman-Harris window, whose side
// lobes stay 92 dB down.
inline std::vector<double> windowedSpectrum(const std::vector<float>& x, std::uint32_t size)
{
    gam::FFT fft(size);
    std::vector<std::complex<float>> data(size);
    for (std::uint32_t n = 0; n < size; ++n)
    {
        const double t = 2.0 * M_PI * n / size;
        const double w =
            0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        data[n] = static_cast<float>(w * x[n]);
    }
    fft.forward(data.data());
    std::vector<double> mag(size / 2);
    for (std::uint32_t k = 0; k < size / 2; ++k)
        mag[k] = std::abs(data[k]);
    return mag;
}

struct AliasReport
{
    double fundamentalDb = 0.0;
    // The strongest component away from the harmonics below the Nyquist frequency, relative to the
    // fundamental, and where it lies.
    double worstDb = -400.0;
    double worstHz = 0.0;
};

// Looks for every component that is not a harmonic of f below rate / 2 (nor DC).
inline AliasReport aliasReport(const std::vector<float>& x, double f, double rate, std::uint32_t size = 65536)
{
    const auto mag = windowedSpectrum(x, size);
    const double binHz = rate / size;
    const auto nearHarmonic = [&](double hz)
    {
        constexpr double lobeBins = 6.0;
        if (hz < lobeBins * binHz)
            return true;
        const double m = std::round(hz / f);
        return m >= 1.0 && m * f <= rate * 0.5 && std::abs(hz - m * f) <= lobeBins * binHz;
    };
    double fundamental = 0.0;
    for (size_t k = 0; k < mag.size(); ++k)
        if (std::abs(k * binHz - f) <= 6.0 * binHz)
            fundamental = std::max(fundamental, mag[k]);
    AliasReport r;
    r.fundamentalDb = 20.0 * std::log10(fundamental);
    for (size_t k = 0; k < mag.size(); ++k)
    {
        const double hz = k * binHz;
        if (nearHarmonic(hz))
            continue;
        const double db = 20.0 * std::log10(std::max(mag[k], 1e-30)) - r.fundamentalDb;
        if (db > r.worstDb)
        {
            r.worstDb = db;
            r.worstHz = hz;
        }
    }
    return r;
}

// Runs a generator for `settle` samples, then records `length`.
inline std::vector<float> record(const std::function<float()>& tick, int length, int settle = 0)
{
    for (int n = 0; n < settle; ++n)
        tick();
    std::vector<float> out(static_cast<size_t>(length));
    for (auto& v : out)
        v = tick();
    return out;
}

// Frequency from interpolated rising zero crossings.
inline double zeroCrossingFrequency(const std::vector<float>& x, double rate)
{
    double first = -1.0, last = -1.0;
    int count = 0;
    for (size_t n = 1; n < x.size(); ++n)
        if (x[n - 1] < 0.0f && x[n] >= 0.0f)
        {
            const double t = (n - 1) + x[n - 1] / (x[n - 1] - x[n]);
            if (first < 0.0)
                first = t;
            else
                ++count;
            last = t;
        }
    return count > 0 ? rate * count / (last - first) : 0.0;
}

} // namespace synthtest
