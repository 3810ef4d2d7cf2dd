#pragma once

#include <complex>
#include <cstdint>

namespace gam
{
class STFT;
}

// A measure of a spectrum (0..1) with its level, for the spectral followers of the modulation row.
struct SpectralMeasure
{
    float measure = 0.0f;
    float level = 0.0f;
};

// The bins 0 .. numBins - 1 of a window of windowSize samples at sampleRate.
SpectralMeasure spectralCentroid(const std::complex<float>* bins, std::uint32_t numBins,
                                 std::uint32_t windowSize, double sampleRate);
SpectralMeasure spectralFlatness(const std::complex<float>* bins, std::uint32_t numBins);

// On the last completed frame of a transform, at the rate of its domain.
SpectralMeasure spectralCentroid(const gam::STFT& stft);
SpectralMeasure spectralFlatness(const gam::STFT& stft);

// The level of a measure: its decibels clamped to -80..0, read back as a gain, so -80 dB gives 1.
float spectralLevel(float measure);
