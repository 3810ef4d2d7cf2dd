#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace zezi::bank
{
/** What the bank's checks and its table read from a render. */
namespace BankMeasure
{
/** Integrated loudness (EBU R 128) in LUFS; minus infinity for silence. */
double integratedLoudness(const juce::AudioBuffer<float>& audio, double sampleRate);

/** The largest magnitude of the signal upsampled four times (so peaks between samples count), in dBFS. */
double oversampledPeakDb(const juce::AudioBuffer<float>& audio);

/** The largest sample magnitude of [start, start + num) over all channels. */
float samplePeak(const juce::AudioBuffer<float>& audio, int start, int num);

bool allFinite(const juce::AudioBuffer<float>& audio);

/** The root mean square of [start, start + num) over all channels, in dBFS. */
double rmsDb(const juce::AudioBuffer<float>& audio, int start, int num);

/** The power-weighted mean frequency of [start, start + num) (channels summed), in Hz: where the
    brightness of that stretch lies. */
double spectralCentroid(const juce::AudioBuffer<float>& audio, int start, int num, double sampleRate);

/** The energy of the side signal (L - R) / 2 over that of the mid signal (L + R) / 2, in dB: minus
    infinity for a mono sound, about -10 dB for a clearly stereo one. */
double sideToMidDb(const juce::AudioBuffer<float>& audio);

/** A render's fingerprint: the level of third-octave bands from 40 Hz to 16 kHz over the whole render,
    and the level of successive 100 ms windows, each in dB relative to its own mean, so that two renders
    of one sound at different levels match. */
struct Fingerprint
{
    std::vector<double> bands, envelope;
};
Fingerprint fingerprint(const juce::AudioBuffer<float>& audio, double sampleRate);

/** The root mean square of the band differences in dB, plus half that of the envelope differences. */
double distance(const Fingerprint& a, const Fingerprint& b);

inline double toDb(double gain)
{
    return gain > 0.0 ? 20.0 * std::log10(gain) : -1000.0;
}
} // namespace BankMeasure
} // namespace zezi::bank
