#include "BankMeasure.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

namespace zezi::bank::BankMeasure
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// In-place radix-2 transform; the size is a power of two.
void fft(std::vector<std::complex<double>>& x)
{
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const auto w = std::polar(1.0, -2.0 * pi / (double)len);
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> wn(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                const auto u = x[i + k], v = x[i + k + len / 2] * wn;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
                wn *= w;
            }
        }
    }
}

std::vector<double> relativeDb(std::vector<double> powers)
{
    double mean = 0.0;
    for (auto& p : powers)
    {
        p = 10.0 * std::log10(p + 1.0e-12);
        mean += p;
    }
    mean /= std::max<size_t>(1, powers.size());
    for (auto& p : powers)
        p -= mean;
    return powers;
}
} // namespace

double integratedLoudness(const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const int channels = audio.getNumChannels(), n = audio.getNumSamples();
    auto* state = ebur128_init((unsigned)channels, (unsigned long)sampleRate, EBUR128_MODE_I);
    if (state == nullptr)
        return std::numeric_limits<double>::quiet_NaN();
    std::vector<float> interleaved((size_t)channels * 4096);
    for (int start = 0; start < n; start += 4096)
    {
        const int count = std::min(4096, n - start);
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                interleaved[(size_t)(i * channels + c)] = audio.getSample(c, start + i);
        ebur128_add_frames_float(state, interleaved.data(), (size_t)count);
    }
    double loudness = -std::numeric_limits<double>::infinity();
    if (ebur128_loudness_global(state, &loudness) != EBUR128_SUCCESS)
        loudness = std::numeric_limits<double>::quiet_NaN();
    ebur128_destroy(&state);
    return loudness;
}

double oversampledPeakDb(const juce::AudioBuffer<float>& audio)
{
    // Windowed-sinc interpolation at the three points between each pair of samples.
    constexpr int halfTaps = 16, phases = 4;
    double table[phases][2 * halfTaps];
    for (int p = 0; p < phases; ++p)
        for (int k = 0; k < 2 * halfTaps; ++k)
        {
            const double t = (double)(k - halfTaps + 1) - (double)p / phases;
            const double sinc = t == 0.0 ? 1.0 : std::sin(pi * t) / (pi * t);
            const double w =
                0.42 + 0.5 * std::cos(pi * t / halfTaps) + 0.08 * std::cos(2.0 * pi * t / halfTaps);
            table[p][k] = sinc * w;
        }
    double peak = 0.0;
    const int n = audio.getNumSamples();
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const float* x = audio.getReadPointer(c);
        for (int i = 0; i < n; ++i)
        {
            peak = std::max(peak, (double)std::abs(x[i]));
            for (int p = 1; p < phases; ++p)
            {
                double sum = 0.0;
                for (int k = 0; k < 2 * halfTaps; ++k)
                {
                    const int j = i + k - halfTaps + 1;
                    if (j >= 0 && j < n)
                        sum += table[p][k] * x[j];
                }
                peak = std::max(peak, std::abs(sum));
            }
        }
    }
    return toDb(peak);
}

float samplePeak(const juce::AudioBuffer<float>& audio, int start, int num)
{
    float peak = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        peak = std::max(peak, audio.getMagnitude(c, start, num));
    return peak;
}

bool allFinite(const juce::AudioBuffer<float>& audio)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (!std::isfinite(audio.getSample(c, i)))
                return false;
    return true;
}

namespace
{
constexpr int spectrumSize = 4096;

// The power spectrum of [start, start + num) with the channels summed, averaged over half-overlapping
// Hann windows of spectrumSize; bin k lies at k * sampleRate / spectrumSize.
std::vector<double> powerSpectrum(const juce::AudioBuffer<float>& audio, int start, int num)
{
    const int channels = audio.getNumChannels();
    std::vector<double> spectrum(spectrumSize / 2, 0.0);
    std::vector<std::complex<double>> frame(spectrumSize);
    for (int at = start; at + spectrumSize <= start + num; at += spectrumSize / 2)
    {
        for (int i = 0; i < spectrumSize; ++i)
        {
            double mono = 0.0;
            for (int c = 0; c < channels; ++c)
                mono += audio.getSample(c, at + i);
            frame[(size_t)i] = mono * (0.5 - 0.5 * std::cos(2.0 * pi * i / spectrumSize));
        }
        fft(frame);
        for (int k = 0; k < spectrumSize / 2; ++k)
            spectrum[(size_t)k] += std::norm(frame[(size_t)k]);
    }
    return spectrum;
}
} // namespace

double rmsDb(const juce::AudioBuffer<float>& audio, int start, int num)
{
    double power = 0.0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const float* x = audio.getReadPointer(c, start);
        for (int i = 0; i < num; ++i)
            power += (double)x[i] * x[i];
    }
    return toDb(std::sqrt(power / std::max(1, num * audio.getNumChannels())));
}

double spectralCentroid(const juce::AudioBuffer<float>& audio, int start, int num, double sampleRate)
{
    const auto spectrum = powerSpectrum(audio, start, num);
    double weighted = 0.0, total = 0.0;
    for (size_t k = 0; k < spectrum.size(); ++k)
    {
        weighted += (double)k * sampleRate / spectrumSize * spectrum[k];
        total += spectrum[k];
    }
    return total > 0.0 ? weighted / total : 0.0;
}

double sideToMidDb(const juce::AudioBuffer<float>& audio)
{
    if (audio.getNumChannels() < 2)
        return -std::numeric_limits<double>::infinity();
    const float* l = audio.getReadPointer(0);
    const float* r = audio.getReadPointer(1);
    double side = 0.0, mid = 0.0;
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        side += 0.25 * ((double)l[i] - r[i]) * ((double)l[i] - r[i]);
        mid += 0.25 * ((double)l[i] + r[i]) * ((double)l[i] + r[i]);
    }
    return side > 0.0 && mid > 0.0 ? 10.0 * std::log10(side / mid) : -std::numeric_limits<double>::infinity();
}

Fingerprint fingerprint(const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const int n = audio.getNumSamples(), channels = audio.getNumChannels();
    const auto spectrum = powerSpectrum(audio, 0, n);

    Fingerprint print;
    for (double low = 40.0; low < 16000.0; low *= std::pow(2.0, 1.0 / 3.0))
    {
        const double high = low * std::pow(2.0, 1.0 / 3.0);
        double power = 0.0;
        for (int k = 0; k < spectrumSize / 2; ++k)
        {
            const double f = k * sampleRate / spectrumSize;
            if (f >= low && f < high)
                power += spectrum[(size_t)k];
        }
        print.bands.push_back(power);
    }
    const int window = (int)(0.1 * sampleRate);
    for (int start = 0; start + window <= n; start += window)
    {
        double power = 0.0;
        for (int c = 0; c < channels; ++c)
        {
            const float* x = audio.getReadPointer(c, start);
            for (int i = 0; i < window; ++i)
                power += (double)x[i] * x[i];
        }
        print.envelope.push_back(power / window);
    }
    print.bands = relativeDb(print.bands);
    print.envelope = relativeDb(print.envelope);
    // Silence between notes carries no character: windows far below the mean count as -40 dB.
    for (auto& e : print.envelope)
        e = std::max(e, -40.0);
    return print;
}

double distance(const Fingerprint& a, const Fingerprint& b)
{
    const auto rms = [](const std::vector<double>& x, const std::vector<double>& y)
    {
        const size_t n = std::min(x.size(), y.size());
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i)
            sum += (x[i] - y[i]) * (x[i] - y[i]);
        return n > 0 ? std::sqrt(sum / (double)n) : 0.0;
    };
    return rms(a.bands, b.bands) + 0.5 * rms(a.envelope, b.envelope);
}
} // namespace zezi::bank::BankMeasure
