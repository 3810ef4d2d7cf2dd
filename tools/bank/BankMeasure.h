#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>
#include <vector>

namespace zezi::bank
{
/** What the bank's checks and its table read from a render. */
namespace BankMeasure
{
/** Integrated loudness (EBU R 128) in LUFS; minus infinity for silence. */
double integratedLoudness(const juce::AudioBuffer<float>& audio, double sampleRate);

/** The loudest short-term loudness (EBU R 128, 3 s windows read every 100 ms) in LUFS: the densest passage
    of a song. */
double loudestShortTerm(const juce::AudioBuffer<float>& audio, double sampleRate);

/** The largest magnitude of the signal upsampled four times (so peaks between samples count), in dBFS. */
double oversampledPeakDb(const juce::AudioBuffer<float>& audio);

/** The same over samples [start, start + num); the samples around the stretch feed its interpolation. */
double oversampledPeakDb(const juce::AudioBuffer<float>& audio, int start, int num);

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

/** sideToMidDb after scaling the channels to the same root mean square in every 5 ms window: a pan, a level
    difference or a level moving between the channels (an auto-pan, a stereo tremolo) is no width; what is
    left is how different the two channels' signals are. Windows where one channel is silent count as mid.
    Minus infinity for a mono or one-sided sound. */
double equalisedSideToMidDb(const juce::AudioBuffer<float>& audio, double sampleRate);

/** How much of a held note's sound lies on the harmonics of f0, from samples [start, start + num) with the
    channels summed: Hann-windowed frames of one second hopped a quarter second, their power summed. Bins
    from f0 / 2 up to 16 kHz count. Each harmonic (k * f0, k >= 1) has a window of 50 cents either side, at
    most f0 / 4, within its cell of f0 / 2 either side; what the window holds above the mean power of the
    cell's other bins is harmonic. Noise, whose power is as dense between the harmonics as on them, has
    none. */
struct Harmonicity
{
    double fraction = 0.0; // harmonic energy over the energy of every counted bin
    double cents = 0.0;    // energy-weighted mean offset of the harmonic bins from their harmonics
};
Harmonicity harmonicity(const juce::AudioBuffer<float>& audio, int start, int num, double sampleRate,
                        double f0);

/** The period in seconds of the beat in the sound. The onset strength is the spectral flux of frames 5 ms
    apart (so that a new pitch counts as an onset as a rising level does); its autocorrelation is read as a
    grid: how well the period fits is the mean correlation at its first eight multiples. The period is the
    best-fitting one between minSeconds and maxSeconds, or the shortest of its whole fractions (down to an
    eighth) that fits at least 0.9 as well: a beat's multiples fit as well as the beat, its halves do not. 0
   when nothing repeats. */
double onsetPeriod(const juce::AudioBuffer<float>& audio, double sampleRate, double minSeconds = 0.05,
                   double maxSeconds = 2.5);

/** A click at a note's start: the signal high-passed at 2 kHz (fourth order, so that the low partials of a
    bright bass stay out), its energy in 1 ms windows, and the largest window from 2 to 50 ms after the
    note-on over the median window from 50 to 200 ms, in dB. The median counts as at least 60 dB below the
    full-band energy of 50 to 200 ms, so that a sound with no highs at all (a sub) does not turn the corner
    of a smooth attack into a click. Also the loudest window from 50 to 200 ms over that median (a buzzy
    tone's own edges) and the largest sample-to-sample step in the first 20 ms. */
struct StartClick
{
    double burstDb = 0.0;
    double settledDb = 0.0;
    double largestStep = 0.0;
    double burstAtSeconds = 0.0; // after the note-on
};
StartClick startClick(const juce::AudioBuffer<float>& audio, int noteOnSample, double sampleRate);

/** The sharpest step of a note's first cycles: the largest second difference (x[i+1] - 2 x[i] + x[i-1], where
    a step shows at its full size and a tone only at (2 pi f / rate)^2 of its level) in each cycle of f0 from
   the note-on over seconds, against the median of the same in up to two cycles either side. A tone's own
   edges (a saw's reset, a pluck's bright attack) come back every cycle; a click stands out of its neighbours.
    ofPeak is that bend over the peak of the note's first 200 ms. */
struct StepClick
{
    double prominence = 0.0;
    double ofPeak = 0.0;
    double atSeconds = 0.0; // after the note-on
};
StepClick stepClick(const juce::AudioBuffer<float>& audio, int noteOnSample, double sampleRate, double f0,
                    double seconds = 0.05);

/** Samples per second in [start, start + num) whose second difference exceeds threshold on either
    channel. */
double sharpSteps(const juce::AudioBuffer<float>& audio, int start, int num, double threshold,
                  double sampleRate, double overMedian = 0.0);

/** A released note that comes back: the root mean square of 50 ms windows from offSample on (windows
    below floorDb count as floorDb). Once a window lies 20 dB below the one just before the note-off, the
    largest rise of a later window over the lowest window before it, counting only windows louder than
    every window since that fall: an echo's repeats and a hall's swells stay below the level the release
    fell through and are not a note starting again. 0 when the level never falls that far or never comes
    back. */
struct ReleaseRise
{
    double riseDb = 0.0;
    double atSeconds = 0.0; // after the note-off
};
ReleaseRise releaseRise(const juce::AudioBuffer<float>& audio, int offSample, double sampleRate,
                        double floorDb = -80.0);

/** The frequency of the strongest bin (refined between bins) in successive windows of [start, start +
    num), channels summed, one value per window; windows more than 40 dB below the loudest are left out. */
std::vector<double> dominantFrequencies(const juce::AudioBuffer<float>& audio, int start, int num,
                                        double sampleRate, double windowSeconds);

/** A tone that rings at one frequency whatever key is played, in two renders of music in different keys.
    A peak of a render's spectrum (channels summed, frames of one second) is the strongest bin within 20
    cents either side, from 100 Hz to 12 kHz, at most 30 dB below the render's loudest peak. A peak more than
    50 cents from every frequency of onTheNotes (the keys, in every octave, of the notes either render plays)
    lies off both keys; a fixed tone is such a peak in each render, the two within 20 cents of each other.
    The fixed tone whose louder level (against its render's loudest peak) is highest; none found: level minus
    infinity. */
struct FixedTone
{
    double hz = 0.0;
    double levelDb = -std::numeric_limits<double>::infinity(); // the louder of the two, to each loudest peak
};
FixedTone fixedTone(const juce::AudioBuffer<float>& first, const juce::AudioBuffer<float>& second,
                    const std::vector<double>& onTheNotes, double sampleRate);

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
