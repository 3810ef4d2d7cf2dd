/*
 * Reduces a spectrum's magnitudes to two measures, how high its energy lies and how evenly it is
 * spread, each squared and paired with a level that falls as the measure rises. The transform
 * overloads work out the bin count and rate and hand on to the pointer versions; nothing is kept
 * between calls.
 */
#include "processor/AnalysisMeasures.h"

#include "gam/STFT.h"

#include <algorithm>
#include <cmath>

// A measure of 0.01 is -40 dB and reads back as 0.01; a measure of 1 is 0 dB and gives 0.0001.
float spectralLevel(float measure)
{
    const float m = std::abs(measure);
    const float decibels = m <= 0.000001f ? -80.0f : std::clamp(20.0f * std::log10(m), -80.0f, 0.0f);
    return std::pow(10.0f, (std::abs(decibels) - 80.0f) / 20.0f);
}

SpectralMeasure spectralCentroid(const std::complex<float>* bins, std::uint32_t numBins,
                                 std::uint32_t windowSize, double sampleRate)
{
    const double binWidth = sampleRate / static_cast<double>(windowSize);
    float sum = 0.0f;
    float weighted = 0.0f;
    for (std::uint32_t k = 0; k < numBins; ++k)
    {
        const double m = std::abs(bins[k]);
        // Accumulated in double, kept as float after each step.
        sum = static_cast<float>(static_cast<double>(sum) + m);
        weighted = static_cast<float>(static_cast<double>(weighted) + static_cast<double>(k) * binWidth * m);
    }
    const float centroid = sum < 0.000001f ? 0.0f : weighted / sum;
    const auto span = static_cast<float>(binWidth * static_cast<double>(numBins));
    // binWidth cancels out here: energy in bin 256 of 513 alone gives 0.499, squared to 0.249, at
    // any sample rate.
    const float ratio = centroid / span;
    const float measure = ratio * ratio;
    return {measure, spectralLevel(measure)};
}

SpectralMeasure spectralFlatness(const std::complex<float>* bins, std::uint32_t numBins)
{
    if (numBins == 0)
        return {};
    float logSum = 0.0f;
    float sum = 0.0f;
    for (std::uint32_t k = 0; k < numBins; ++k)
    {
        const float m = std::abs(bins[k]);
        // Keeps an empty bin from sending the logarithm to minus infinity.
        logSum += m < 0.000001f ? -10.0f : std::log(m);
        sum += m;
    }
    const float count = static_cast<float>(numBins);
    const float mean = sum / count;
    const float flat = mean < 0.000001f ? 0.0f : std::exp(logSum / count) / mean;
    // The fixed -10 can lift the geometric mean above the arithmetic one, hence the clamp.
    const float measure = std::clamp(flat * flat, 0.0f, 1.0f);
    return {measure, spectralLevel(measure)};
}

SpectralMeasure spectralCentroid(const gam::STFT& stft)
{
    const std::uint32_t bins = (stft.sizeWin() + 2) / 2;
    return spectralCentroid(stft.binData(), bins, stft.sizeWin(), stft.spu());
}

SpectralMeasure spectralFlatness(const gam::STFT& stft)
{
    return spectralFlatness(stft.binData(), (stft.sizeWin() + 2) / 2);
}
