/*
 * Offline measurements on rendered audio buffers: loudness, peaks, spectra, stereo width, pitch,
 * rhythm, clicks, release behaviour, and a fingerprint for comparing two sounds. The functions are
 * free-standing and keep no results between calls; the only lasting state is the interpolation
 * table of the oversampled peak. Those that need a spectrum window the audio with a Hann window,
 * sum its channels and pass the frames through the one local transform, then reduce the powers to
 * a few figures. Input too short to measure gives an empty, zero, infinite or default result, so a
 * caller must know which of these means no reading.
 */
#include "BankMeasure.h"

#include <ebur128.h>

#include <algorithm>
#include <array>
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
    // First the values are put in bit-reversed order, then butterflies of length 2, 4, 8 up to n
    // combine them. For n = 8 the counter j runs 0, 4, 2, 6, 1, 5, 3, 7 as i runs 0 to 7. The
    // result is unscaled, so a power read from it grows with the size; callers work with ratios.
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Each pair is swapped once, when i is the smaller index; without the test the second
        // visit would swap it back.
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

// Turns powers into decibels about their own mean, so a plain change of gain cancels out. Powers 1
// and 100 become 0 and 20 dB, their mean is 10, and the result is -10 and +10. The small offset
// keeps the logarithm finite: a power of zero reads -120 dB and still counts towards the mean.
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

// Feeds the whole render to libebur128 in interleaved blocks and asks once for the gated loudness.
// NaN means that the library could not be set up or gave no reading; minus infinity means that
// nothing passed the gate, as with silence. Blocks of 4096 frames only bound the buffer and do not
// affect the figure.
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
    // Reached on success and on a failed reading alike, since the state belongs to this function;
    // the one earlier return is the one where no state was made.
    ebur128_destroy(&state);
    return loudness;
}

// Keeps the highest of the 3 s sliding loudness readings. At 48 kHz a hop is 4800 frames and the
// first reading comes after the 30th hop, at 144000 frames. A render shorter than 3 s is read
// once, at its end. When no reading succeeds the result stays minus infinity.
double loudestShortTerm(const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const int channels = audio.getNumChannels(), n = audio.getNumSamples();
    auto* state = ebur128_init((unsigned)channels, (unsigned long)sampleRate, EBUR128_MODE_S);
    if (state == nullptr)
        return std::numeric_limits<double>::quiet_NaN();
    // Read every 100 ms, once the first 3 s have been heard (or at the end of a shorter render).
    const int hop = (int)std::lround(0.1 * sampleRate), full = (int)std::lround(3.0 * sampleRate);
    std::vector<float> interleaved((size_t)channels * (size_t)hop);
    double loudest = -std::numeric_limits<double>::infinity();
    for (int start = 0; start < n; start += hop)
    {
        const int count = std::min(hop, n - start);
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                interleaved[(size_t)(i * channels + c)] = audio.getSample(c, start + i);
        ebur128_add_frames_float(state, interleaved.data(), (size_t)count);
        double value = 0.0;
        if ((start + count >= full || start + count >= n) &&
            ebur128_loudness_shortterm(state, &value) == EBUR128_SUCCESS)
            loudest = std::max(loudest, value);
    }
    ebur128_destroy(&state);
    return loudest;
}

double oversampledPeakDb(const juce::AudioBuffer<float>& audio)
{
    return oversampledPeakDb(audio, 0, audio.getNumSamples());
}

// Finds the peak between samples as well as on them. The plain samples of all channels are scanned
// first, which gives a high starting peak and lets most quiet stretches be skipped. The range is
// clipped to the buffer, but the taps may read beyond the range into the neighbouring audio;
// beyond the buffer itself they count as silence.
double oversampledPeakDb(const juce::AudioBuffer<float>& audio, int start, int num)
{
    // Windowed-sinc interpolation at the three points between each pair of samples.
    constexpr int halfTaps = 16, phases = 4;
    static const auto table = []
    {
        std::array<std::array<double, 2 * halfTaps>, phases> t{};
        for (int p = 0; p < phases; ++p)
            for (int k = 0; k < 2 * halfTaps; ++k)
            {
                // Distance in samples from tap k to the point p/4 after sample i: tap 15 lies on
                // sample i and tap 16 on the next. For p = 1 those distances are -0.25 and 0.75.
                // Phase 0 falls on the samples themselves, which are scanned directly, so the
                // loops that use the table start at phase 1.
                const double x = (double)(k - halfTaps + 1) - (double)p / phases;
                const double sinc = x == 0.0 ? 1.0 : std::sin(pi * x) / (pi * x);
                // A Blackman window that reaches zero 16 samples from the point. The taps lie
                // within 15.75 samples of it, so the sinc is tapered and not cut off abruptly.
                const double w =
                    0.42 + 0.5 * std::cos(pi * x / halfTaps) + 0.08 * std::cos(2.0 * pi * x / halfTaps);
                t[(size_t)p][(size_t)k] = sinc * w;
            }
        return t;
    }();
    // No interpolated point can exceed the largest sample within the taps times the sum of the taps'
    // magnitudes: stretches whose samples stay below the peak found over that sum are skipped.
    static const double tapSum = []
    {
        double most = 0.0;
        for (int p = 1; p < phases; ++p)
        {
            double sum = 0.0;
            for (const double t : table[(size_t)p])
                sum += std::abs(t);
            most = std::max(most, sum);
        }
        return most;
    }();
    constexpr int stretch = 2 * halfTaps;
    double peak = 0.0;
    const int n = audio.getNumSamples();
    start = juce::jlimit(0, n, start);
    const int end = juce::jlimit(start, n, start + num);
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const float* x = audio.getReadPointer(c);
        for (int i = start; i < end; ++i)
            peak = std::max(peak, (double)std::abs(x[i]));
    }
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const float* x = audio.getReadPointer(c);
        for (int from = start; from < end; from += stretch)
        {
            const int to = std::min(end, from + stretch);
            float near = 0.0f;
            // Looks 16 samples past both ends of the stretch because the taps of its first and
            // last points reach that far. A narrower look could miss a loud neighbour and skip a
            // stretch that holds the true peak. With a tap sum of 2 and a peak of 0.8, a stretch
            // is skipped when nothing near it exceeds 0.4.
            for (int j = std::max(0, from - halfTaps); j < std::min(n, to + halfTaps); ++j)
                near = std::max(near, std::abs(x[j]));
            if ((double)near * tapSum <= peak)
                continue;
            for (int i = from; i < to; ++i)
                for (int p = 1; p < phases; ++p)
                {
                    double sum = 0.0;
                    for (int k = 0; k < 2 * halfTaps; ++k)
                    {
                        const int j = i + k - halfTaps + 1;
                        if (j >= 0 && j < n)
                            sum += table[(size_t)p][(size_t)k] * x[j];
                    }
                    peak = std::max(peak, std::abs(sum));
                }
        }
    }
    return toDb(peak);
}

// The range must lie inside the buffer; stepClick shortens its range at the end of the buffer for
// this reason.
float samplePeak(const juce::AudioBuffer<float>& audio, int start, int num)
{
    float peak = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        peak = std::max(peak, audio.getMagnitude(c, start, num));
    return peak;
}

// Needed beside the peak measurements: a NaN compares false with everything, so the running
// maximum in oversampledPeakDb passes over it and still returns an ordinary figure.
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
// A power of two, as the transform requires. At 48 kHz the bins lie about 11.7 Hz apart, and a
// range shorter than 4096 samples holds no frame at all.
constexpr int spectrumSize = 4096;

// The power spectrum of [start, start + num) with the channels summed, averaged over half-overlapping
// Hann windows of spectrumSize; bin k lies at k * sampleRate / spectrumSize.
std::vector<double> powerSpectrum(const juce::AudioBuffer<float>& audio, int start, int num)
{
    // The powers of the frames are added and not divided by their number, so the values grow with
    // the length of the range; spectralCentroid and fingerprint use only their proportions. The
    // whole range must lie in the buffer. What is equal and opposite in two channels cancels in
    // the sum.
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

// The power spectrum of the channels' sum over Hann-windowed frames of `frame` samples hopped by `hop`,
// each zero-padded to `size` (a power of two), the frames' powers summed.
std::vector<double> summedSpectrum(const juce::AudioBuffer<float>& audio, int start, int num, int frame,
                                   int hop, int size)
{
    // The frame sets how finely two tones can be told apart, while the padding to size only places
    // the bins closer together. frame may be at most size, since that many values are written into
    // the transform's buffer. A frame that would pass the end of the range or of the buffer is
    // left out, so a short render gives all zeros.
    std::vector<double> spectrum((size_t)size / 2, 0.0);
    std::vector<std::complex<double>> x((size_t)size);
    for (int at = start; at + frame <= start + num && at + frame <= audio.getNumSamples(); at += hop)
    {
        std::fill(x.begin(), x.end(), std::complex<double>());
        for (int i = 0; i < frame; ++i)
        {
            double mono = 0.0;
            for (int c = 0; c < audio.getNumChannels(); ++c)
                mono += audio.getSample(c, at + i);
            x[(size_t)i] = mono * (0.5 - 0.5 * std::cos(2.0 * pi * i / frame));
        }
        fft(x);
        for (size_t k = 0; k < spectrum.size(); ++k)
            spectrum[k] += std::norm(x[k]);
    }
    return spectrum;
}
} // namespace

// The power is averaged over samples and channels together, so a sound in one channel of two reads
// with half the power it has in that channel. The divisor is at least 1, which makes an empty
// range read as silence instead of dividing by zero.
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

// The mean frequency weighted by power: equal powers at 1000 and 3000 Hz give 2000 Hz. Zero stands
// for no reading, either because the range is silent or because it is shorter than one spectrum
// window.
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

// Compares the energy of half the difference with that of half the sum. A left channel at 1 and a
// right at 0.5 give 0.0625 against 0.5625, or about -9.5 dB, although both carry the same signal;
// equalisedSideToMidDb removes that part. Identical channels have no side at all and give minus
// infinity.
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

// Measures width that comes from a difference between the channels' signals and not from panning.
// In each 5 ms window both channels are scaled to equal energy before side and mid are taken. The
// same signal at 1 and 0.5 is scaled by about 0.79 and 1.58, both become 0.79, and the side
// vanishes.
double equalisedSideToMidDb(const juce::AudioBuffer<float>& audio, double sampleRate)
{
    if (audio.getNumChannels() < 2)
        return -std::numeric_limits<double>::infinity();
    const int n = audio.getNumSamples(), window = std::max(1, (int)std::lround(0.005 * sampleRate));
    const float* l = audio.getReadPointer(0);
    const float* r = audio.getReadPointer(1);
    double side = 0.0, mid = 0.0;
    for (int start = 0; start < n; start += window)
    {
        const int count = std::min(window, n - start);
        double el = 0.0, er = 0.0;
        for (int i = start; i < start + count; ++i)
        {
            el += (double)l[i] * l[i];
            er += (double)r[i] * r[i];
        }
        // Windows where a channel is silent or 60 dB below the other are one-sided: all mid.
        if (std::min(el, er) <= 1.0e-6 * std::max(el, er) || std::max(el, er) <= 0.0)
        {
            mid += el + er;
            continue;
        }
        // Both channels brought to the level of their mean in this window.
        const double mean = 0.5 * (el + er), gl = std::sqrt(mean / el), gr = std::sqrt(mean / er);
        for (int i = start; i < start + count; ++i)
        {
            const double x = gl * l[i], y = gr * r[i];
            side += 0.25 * (x - y) * (x - y);
            mid += 0.25 * (x + y) * (x + y);
        }
    }
    return side > 0.0 && mid > 0.0 ? 10.0 * std::log10(side / mid) : -std::numeric_limits<double>::infinity();
}

// Measures how much of the sound lies on multiples of f0 and how far from them it is centred. It
// uses frames of one second hopped by a quarter, so 2 s of audio give five frames and less than
// one second gives none, leaving the default result. At 48 kHz the padded bins lie about 0.73 Hz
// apart, fine enough to place a partial within cents.
Harmonicity harmonicity(const juce::AudioBuffer<float>& audio, int start, int num, double sampleRate,
                        double f0)
{
    const int frame = (int)std::lround(sampleRate), hop = (int)std::lround(0.25 * sampleRate);
    const auto spectrum = summedSpectrum(audio, start, num, frame, hop, 65536);
    const double binHz = sampleRate / 65536.0, top = 16000.0;
    // The first bin at or above f, used as a half-open limit: neighbouring cells that share a
    // limit neither overlap nor leave a bin out. It is capped at the spectrum's size, for sample
    // rates whose spectrum ends below the top.
    const auto bin = [&](double f)
    {
        return std::min(spectrum.size(), (size_t)std::max(0.0, std::ceil(f / binHz)));
    };
    double total = 0.0, harmonic = 0.0, weightedCents = 0.0, centsWeight = 0.0;
    for (size_t k = bin(0.5 * f0); k < bin(top); ++k)
        total += spectrum[k];
    // Each harmonic's cell reaches halfway to its neighbours. Its window is 50 cents either side, at most a
    // quarter of f0, so that above the 8th harmonic the cell keeps bins between the harmonics: the mean power
    // of those is the floor, and only what the window holds above that floor is harmonic.
    const double cent50 = std::pow(2.0, 50.0 / 1200.0);
    for (int h = 1; (h - 0.5) * f0 < top; ++h)
    {
        const double centre = h * f0;
        // For f0 = 100 Hz the first window runs from about 97.2 to 102.9 Hz. At the ninth harmonic
        // 50 cents would reach down to 874.4 Hz, so the quarter of f0 takes over and the window is
        // 875 to 925 Hz, half of its cell.
        const double low = std::max(centre / cent50, centre - 0.25 * f0);
        const double high = std::min(centre * cent50, centre + 0.25 * f0);
        double inWindow = 0.0, between = 0.0;
        int windowBins = 0, betweenBins = 0;
        for (size_t k = bin(std::max(0.5 * f0, centre - 0.5 * f0)); k < bin(std::min(top, centre + 0.5 * f0));
             ++k)
        {
            const double f = (double)k * binHz;
            if (f >= low && f <= high)
            {
                inWindow += spectrum[k];
                ++windowBins;
            }
            else
            {
                between += spectrum[k];
                ++betweenBins;
            }
        }
        // Eight window bins that hold 100 in total over a floor of 2 leave 84 as harmonic. Noise
        // spread evenly over the cell has the same mean inside the window as outside, so almost
        // nothing of it counts, however wide the window is.
        const double floor = betweenBins > 0 ? between / betweenBins : 0.0;
        harmonic += std::max(0.0, inWindow - floor * windowBins);
        // The deviation is weighted by the power above the floor, so strong partials decide it and
        // noise does not pull it towards the middle. Three parts at +10 cents and one at -10 give
        // +5; a positive figure means sharp.
        for (size_t k = bin(low); k < bin(std::min(top, high)); ++k)
            if (const double above = spectrum[k] - floor; above > 0.0 && k > 0)
            {
                weightedCents += above * 1200.0 * std::log2((double)k * binHz / centre);
                centsWeight += above;
            }
    }
    Harmonicity result;
    if (total > 0.0)
        result.fraction = harmonic / total;
    if (centsWeight > 0.0)
        result.cents = weightedCents / centsWeight;
    return result;
}

// Finds the repeat time of a rhythm in three stages: a curve of onsets from the spectral flux, its
// autocorrelation, and the period whose multiples best meet the correlation's peaks. Zero means
// that no period was found. minSeconds must be above zero and no greater than maxSeconds, or there
// is no candidate to choose from.
double onsetPeriod(const juce::AudioBuffer<float>& audio, double sampleRate, double minSeconds,
                   double maxSeconds)
{
    // The spectral flux of Hann frames of 1024 samples every 5 ms: what each frame adds over the one
    // before, summed over the bins up to 8 kHz. A gate opening, a new step of a sequence
    // and an echo's repeat each add energy somewhere in the spectrum; a steady tone adds none.
    const double hopSeconds = 0.005;
    const int hop = (int)std::lround(hopSeconds * sampleRate);
    constexpr int size = 1024;
    const auto top = (size_t)std::min<double>(size / 2, 8000.0 / sampleRate * size);
    std::vector<double> previous(top, 0.0), current(top, 0.0);
    std::vector<std::complex<double>> frame(size);
    std::vector<double> onset;
    for (int at = 0; at + size <= audio.getNumSamples(); at += hop)
    {
        for (int i = 0; i < size; ++i)
        {
            double mono = 0.0;
            for (int c = 0; c < audio.getNumChannels(); ++c)
                mono += audio.getSample(c, at + i);
            frame[(size_t)i] = mono * (0.5 - 0.5 * std::cos(2.0 * pi * i / size));
        }
        fft(frame);
        double flux = 0.0;
        for (size_t k = 1; k < top; ++k)
        {
            current[k] = std::abs(frame[k]);
            flux += std::max(0.0, current[k] - previous[k]);
        }
        // The first frame is compared with zeros, so its flux is its whole spectrum and not an
        // onset; kept, it would stand out over the real ones.
        if (at > 0)
            onset.push_back(flux);
        std::swap(previous, current);
    }
    if (onset.empty())
        return 0.0;
    // Without the mean taken off, the constant part of the curve would correlate with itself at
    // every lag and hide the rhythm.
    double mean = 0.0;
    for (const double o : onset)
        mean += o;
    mean /= (double)onset.size();
    for (auto& o : onset)
        o -= mean;
    // Smoothed over about 10 ms, so that an onset that lands a hop early or late still lines up.
    for (int pass = 0; pass < 2; ++pass)
    {
        auto smoothed = onset;
        for (size_t i = 1; i + 1 < onset.size(); ++i)
            smoothed[i] = 0.25 * onset[i - 1] + 0.5 * onset[i] + 0.25 * onset[i + 1];
        onset = smoothed;
    }
    // One lag more than maxSeconds needs, so the interpolation below has a right-hand neighbour.
    // The early return for an empty curve matters here, since size() - 1 would wrap around.
    const auto maxLag = std::min(onset.size() - 1, (size_t)std::ceil(maxSeconds / hopSeconds) + 1);
    std::vector<double> correlation(maxLag + 1, 0.0);
    for (size_t lag = 0; lag <= maxLag; ++lag)
        for (size_t i = 0; i + lag < onset.size(); ++i)
            correlation[lag] += onset[i] * onset[i + lag];
    // A curve without variation, as from silence, has no correlation to divide by.
    if (!(correlation[0] > 0.0))
        return 0.0;
    // Correlation at any time as a share of that at lag zero, interpolated between the 5 ms lags:
    // 0.1225 s is lag 24.5, halfway between lags 24 and 25. Times past the last lag count as no
    // correlation.
    const auto at = [&](double seconds)
    {
        const double x = seconds / hopSeconds;
        const auto i = (size_t)x;
        if (i + 1 > maxLag)
            return 0.0;
        return (correlation[i] + (x - (double)i) * (correlation[i + 1] - correlation[i])) / correlation[0];
    };
    // How well a grid of this period fits the onsets: the mean correlation at its first multiples (up to
    // eight, within maxSeconds). A beat's half period meets troughs between the peaks, its multiples the
    // same peaks.
    const auto grid = [&](double period)
    {
        const int multiples = std::min(8, (int)(maxSeconds / period));
        double sum = 0.0;
        for (int m = 1; m <= multiples; ++m)
            sum += at(m * period);
        return multiples > 0 ? sum / multiples : 0.0;
    };
    constexpr double step = 0.0005;
    std::vector<double> fits;
    for (double period = minSeconds; period <= maxSeconds; period += step)
        fits.push_back(grid(period));
    const double best = *std::max_element(fits.begin(), fits.end());
    if (!(best > 0.05))
        return 0.0;
    // The best fit, or the shortest of its whole fractions that fits nearly as well: the beat rather than the
    // bar it repeats in.
    const auto bestAt = (size_t)(std::max_element(fits.begin(), fits.end()) - fits.begin());
    const double bestPeriod = minSeconds + (double)bestAt * step;
    // Starts at an eighth so that the shortest acceptable fraction wins. With a best period of 2
    // s, 0.25 s is tried first, and 0.5 s is reached at k = 4 if the shorter ones fit less than 90
    // % as well.
    for (int k = 8; k >= 2; --k)
    {
        const double fraction = bestPeriod / k;
        if (fraction < minSeconds)
            continue;
        // The best fit within 2 % of the fraction.
        const auto lo = (size_t)std::max(0.0, (fraction * 0.98 - minSeconds) / step);
        const auto hi = std::min(fits.size() - 1, (size_t)((fraction * 1.02 - minSeconds) / step));
        size_t at = lo;
        for (size_t i = lo; i <= hi; ++i)
            if (fits[i] > fits[at])
                at = i;
        if (fits[at] >= 0.9 * best)
            return minSeconds + (double)at * step;
    }
    return bestPeriod;
}

// Compares the high-frequency energy of each millisecond shortly after the note-on with that of
// the settled tone from 50 to 200 ms. Without 200 ms of audio after the note-on the default result
// is returned.
StartClick startClick(const juce::AudioBuffer<float>& audio, int noteOnSample, double sampleRate)
{
    StartClick result;
    const int ms = (int)std::lround(0.001 * sampleRate);
    const int end = std::min(audio.getNumSamples(), noteOnSample + 200 * ms);
    if (noteOnSample < 0 || end - noteOnSample < 200 * ms)
        return result;

    // A fourth-order Butterworth high-pass at 2 kHz (two biquads), run from the buffer's start on each
    // channel: steep enough that the low partials of a bright bass do not leak into what it measures.
    struct Biquad
    {
        double b0, b1, b2, a1, a2, x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        double process(double x)
        {
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };
    const auto highPass = [&](double q)
    {
        const double w = 2.0 * pi * 2000.0 / sampleRate, alpha = std::sin(w) / (2.0 * q), cw = std::cos(w);
        const double a0 = 1.0 + alpha;
        return Biquad{(1.0 + cw) / 2.0 / a0, -(1.0 + cw) / a0, (1.0 + cw) / 2.0 / a0, -2.0 * cw / a0,
                      (1.0 - alpha) / a0};
    };
    std::vector<double> high((size_t)(end - noteOnSample), 0.0), full((size_t)(end - noteOnSample), 0.0);
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const float* x = audio.getReadPointer(c);
        // The two Q values are those of the stages of a fourth-order Butterworth filter. Each
        // channel gets fresh filters, so no state leaks from one into the next, and running from
        // the buffer's start lets them settle on what sounds before the note.
        auto first = highPass(0.54119610), second = highPass(1.3065630);
        for (int i = 0; i < end; ++i)
        {
            const double y = second.process(first.process(x[i]));
            if (i >= noteOnSample)
            {
                high[(size_t)(i - noteOnSample)] += y * y;
                full[(size_t)(i - noteOnSample)] += (double)x[i] * x[i];
            }
        }
        for (int i = std::max(1, noteOnSample); i < std::min(end, noteOnSample + 20 * ms); ++i)
            result.largestStep = std::max(result.largestStep, (double)std::abs(x[i] - x[i - 1]));
    }
    const auto windowEnergy = [&](const std::vector<double>& e, int window)
    {
        double sum = 0.0;
        for (int i = window * ms; i < (window + 1) * ms; ++i)
            sum += e[(size_t)i];
        return sum;
    };
    std::vector<double> settled;
    double fullSettled = 0.0, loudestSettled = 0.0;
    for (int window = 50; window < 200; ++window)
    {
        settled.push_back(windowEnergy(high, window));
        loudestSettled = std::max(loudestSettled, settled.back());
        fullSettled += windowEnergy(full, window);
    }
    std::nth_element(settled.begin(), settled.begin() + (long)settled.size() / 2, settled.end());
    // The middle of the 150 settled windows, which a few loud ones cannot move. It is held to at
    // least 60 dB below the mean full-band energy of a window: a dull tone has next to nothing
    // above 2 kHz, and any trace of a start would otherwise read as a huge burst.
    const double median = std::max(settled[settled.size() / 2], 1.0e-6 * fullSettled / 150.0);
    double largest = 0.0;
    // Windows 2 to 49, so the first two milliseconds do not count. The burst is the strongest
    // single window: 100 times the median gives 20 dB.
    for (int window = 2; window < 50; ++window)
        if (const double e = windowEnergy(high, window); e > largest)
        {
            largest = e;
            result.burstAtSeconds = window * 0.001;
        }
    result.burstDb = median > 0.0 && largest > 0.0 ? 10.0 * std::log10(largest / median) : 0.0;
    // How far the settled tone's own loudest millisecond stands over its median. A tone that is
    // itself spiky has a high figure here, against which its burst can be judged.
    result.settledDb =
        median > 0.0 && loudestSettled > 0.0 ? 10.0 * std::log10(loudestSettled / median) : 0.0;
    return result;
}

namespace
{
// The second difference of channel c at i (1 <= i < n - 1): a step in the signal shows at full size, a
// tone at frequency f only at (2 pi f / rate)^2 of its level.
double bend(const juce::AudioBuffer<float>& audio, int c, int i)
{
    // A jump from 0 to 1 gives +1 at the sample before it and -1 at the sample after. A full-scale
    // tone of 100 Hz at 48 kHz gives only about 0.00017.
    const float* x = audio.getReadPointer(c);
    return (double)x[i + 1] - 2.0 * x[i] + x[i - 1];
}
} // namespace

StepClick stepClick(const juce::AudioBuffer<float>& audio, int noteOnSample, double sampleRate, double f0,
                    double seconds)
{
    StepClick result;
    const int n = audio.getNumSamples();
    // One cycle in samples, 480 for 100 Hz at 48 kHz. Very high notes are held to 8 samples so
    // that a cycle still has room for a bend.
    const int period = std::max(8, (int)std::lround(sampleRate / f0));
    const int cycles = std::max(5, (int)std::ceil(seconds * sampleRate / period));
    // Two cycles more than are judged must fit, since the last judged cycle is compared with the
    // two after it. The note-on must be at least 1 because the bend reads the sample before.
    if (noteOnSample < 1 || noteOnSample + (cycles + 2) * period + 1 >= n)
        return result;
    // The sharpest bend of each cycle from the note-on.
    std::vector<double> sharpest((size_t)cycles + 2, 0.0);
    std::vector<int> where(sharpest.size(), 0);
    for (size_t w = 0; w < sharpest.size(); ++w)
        for (int i = noteOnSample + (int)w * period; i < noteOnSample + ((int)w + 1) * period; ++i)
            for (int c = 0; c < audio.getNumChannels(); ++c)
                if (const double b = std::abs(bend(audio, c, i)); b > sharpest[w])
                {
                    sharpest[w] = b;
                    where[w] = i - noteOnSample;
                }
    const double peak = samplePeak(audio, noteOnSample, std::min(n - noteOnSample, (int)(0.2 * sampleRate)));
    for (int w = 0; w < cycles; ++w)
    {
        // Against the median of up to two cycles either side: a tone's own edges come back every cycle.
        std::vector<double> around;
        // The first cycle has only the two after it, the second three neighbours and the rest
        // four; the median below averages the middle two of an even number. Neighbours at 0.02
        // around a cycle at 0.2 give a prominence of 10, while an edge that recurs every cycle
        // gives about 1.
        for (int v = std::max(0, w - 2); v <= w + 2; ++v)
            if (v != w)
                around.push_back(sharpest[(size_t)v]);
        std::sort(around.begin(), around.end());
        const double median = 0.5 * (around[(around.size() - 1) / 2] + around[around.size() / 2]);
        // Bends below a thousandth of the note's peak are inaudible whatever their neighbours.
        const double prominence = sharpest[(size_t)w] / std::max({median, 1.0e-3 * peak, 1.0e-9});
        if (prominence > result.prominence)
        {
            result.prominence = prominence;
            result.ofPeak = peak > 0.0 ? sharpest[(size_t)w] / peak : 0.0;
            result.atSeconds = where[(size_t)w] / sampleRate;
        }
    }
    return result;
}

// Counts, per second, the samples whose bend is sharp both in absolute terms and against their own
// 10 ms block.
double sharpSteps(const juce::AudioBuffer<float>& audio, int start, int num, double threshold,
                  double sampleRate, double overMedian)
{
    // Keeps the range where the bend has a sample on either side.
    start = std::max(1, start);
    const int end = std::min(audio.getNumSamples() - 1, start + num);
    const int block = std::max(16, (int)std::lround(0.01 * sampleRate));
    int count = 0;
    std::vector<double> bends((size_t)block);
    for (int from = start; from < end; from += block)
    {
        const int to = std::min(end, from + block);
        std::vector<bool> sharp((size_t)(to - from), false);
        for (int c = 0; c < audio.getNumChannels(); ++c)
        {
            bends.resize((size_t)(to - from));
            for (int i = from; i < to; ++i)
                bends[(size_t)(i - from)] = std::abs(bend(audio, c, i));
            auto sorted = bends;
            std::nth_element(sorted.begin(), sorted.begin() + (long)sorted.size() / 2, sorted.end());
            // With a threshold of 0.05 and an overMedian of 16, a block whose median is 0.001 is
            // judged at 0.05 and one whose median is 0.01 at 0.16. Steady bright sound thus raises
            // its own bar.
            const double bar = std::max(threshold, overMedian * sorted[sorted.size() / 2]);
            for (size_t i = 0; i < bends.size(); ++i)
                if (bends[i] > bar)
                    sharp[i] = true;
        }
        // A sample that is sharp in several channels counts once. Samples are counted and not
        // events, so one clean step, which bends at two neighbouring samples, counts as two.
        count += (int)std::count(sharp.begin(), sharp.end(), true);
    }
    return end > start ? count * sampleRate / (end - start) : 0.0;
}

// Looks for sound that swells again after a release, in windows of 50 ms. Levels below floorDb are
// raised to it, so faint remains after silence do not read as large rises.
ReleaseRise releaseRise(const juce::AudioBuffer<float>& audio, int offSample, double sampleRate,
                        double floorDb)
{
    ReleaseRise result;
    const int window = (int)std::lround(0.05 * sampleRate);
    if (offSample < window)
        return result;
    const double atOff = std::max(floorDb, rmsDb(audio, offSample - window, window));
    bool fallen = false;
    double lowest = 0.0, loudest = 0.0;
    for (int at = offSample; at + window <= audio.getNumSamples(); at += window)
    {
        const double level = std::max(floorDb, rmsDb(audio, at, window));
        if (!fallen)
        {
            // Nothing is judged until the level lies 20 dB under that of the last 50 ms before the
            // release. If it never does, the default result stands.
            fallen = level <= atOff - 20.0;
            lowest = loudest = level;
            continue;
        }
        // A repeat that stays below the loudest window since the fall is an echo or a hall decaying.
        if (level > loudest && level - lowest > result.riseDb)
        {
            result.riseDb = level - lowest;
            result.atSeconds = (double)(at - offSample) / sampleRate;
        }
        lowest = std::min(lowest, level);
        loudest = std::max(loudest, level);
    }
    return result;
}

// Gives the strongest frequency of each successive window, in order of time but without the times.
// Windows do not overlap and are at most 16384 samples long, whatever windowSeconds asks for.
std::vector<double> dominantFrequencies(const juce::AudioBuffer<float>& audio, int start, int num,
                                        double sampleRate, double windowSeconds)
{
    constexpr int size = 16384;
    const int window = std::min(size, (int)std::lround(windowSeconds * sampleRate));
    std::vector<std::pair<double, double>> peaks; // frequency, power
    std::vector<std::complex<double>> frame(size);
    for (int at = start; at + window <= start + num && at + window <= audio.getNumSamples(); at += window)
    {
        std::fill(frame.begin(), frame.end(), std::complex<double>());
        for (int i = 0; i < window; ++i)
        {
            double mono = 0.0;
            for (int c = 0; c < audio.getNumChannels(); ++c)
                mono += audio.getSample(c, at + i);
            frame[(size_t)i] = mono * (0.5 - 0.5 * std::cos(2.0 * pi * i / window));
        }
        fft(frame);
        size_t best = 1;
        for (size_t k = 1; k < size / 2; ++k)
            if (std::norm(frame[k]) > std::norm(frame[best]))
                best = k;
        // A parabola through the logarithms of the strongest bin and its neighbours places the
        // peak between bins, which lie about 2.9 Hz apart at 48 kHz. Values 1, 3 and 2 give a
        // shift of +0.17 bin, towards the stronger neighbour. Searching from bin 1 ensures that
        // there is a bin below.
        const double a = std::log(std::norm(frame[best - 1]) + 1.0e-30),
                     b = std::log(std::norm(frame[best]) + 1.0e-30),
                     c = std::log(std::norm(frame[best + 1]) + 1.0e-30);
        const double curve = a - 2.0 * b + c;
        const double shift = curve < 0.0 ? 0.5 * (a - c) / curve : 0.0;
        peaks.emplace_back(((double)best + shift) * sampleRate / size, std::norm(frame[best]));
    }
    double loudest = 0.0;
    for (const auto& p : peaks)
        loudest = std::max(loudest, p.second);
    std::vector<double> frequencies;
    // Windows more than 40 dB below the loudest are dropped, because the frequency found in a gap
    // or a faded tail says little about the note.
    for (const auto& p : peaks)
        if (p.second >= loudest * 1.0e-4)
            frequencies.push_back(p.first);
    return frequencies;
}

// Lists the spectral peaks of each render that lie away from the given notes, then pairs those
// that stand at the same frequency in both. A tone that follows the music is unlikely to pair up
// when the two renders differ in key; one that stays put does.
FixedTone fixedTone(const juce::AudioBuffer<float>& first, const juce::AudioBuffer<float>& second,
                    const std::vector<double>& onTheNotes, double sampleRate)
{
    constexpr int size = 65536;
    constexpr double rangeDb = 30.0;
    const double binHz = sampleRate / size, span = 20.0 / 1200.0; // octaves
    const auto cents = [](double a, double b)
    {
        return 1200.0 * std::abs(std::log2(a / b));
    };
    struct Peak
    {
        double hz, db; // db against the render's loudest peak
    };
    const auto offKeyPeaks = [&](const juce::AudioBuffer<float>& audio)
    {
        const int frame = (int)std::lround(sampleRate), hop = (int)std::lround(0.25 * sampleRate);
        const auto spectrum = summedSpectrum(audio, 0, audio.getNumSamples(), frame, hop, size);
        const auto bin = [&](double hz)
        {
            return std::min(spectrum.size() - 1, (size_t)std::max(1.0, std::round(hz / binHz)));
        };
        std::vector<Peak> peaks;
        double loudest = -std::numeric_limits<double>::infinity();
        for (size_t k = bin(100.0); k <= bin(12000.0); ++k)
        {
            const double hz = (double)k * binHz;
            // The strongest bin within 20 cents either side; of equal bins, the lowest.
            bool strongest = spectrum[k] > 0.0;
            // Exactly one bin of a run of equal ones survives, so a flat top is not listed twice.
            for (size_t j = bin(hz * std::exp2(-span)); j <= bin(hz * std::exp2(span)) && strongest; ++j)
                strongest = j == k || spectrum[j] < spectrum[k] || (spectrum[j] == spectrum[k] && j > k);
            if (strongest)
            {
                peaks.push_back({hz, 10.0 * std::log10(spectrum[k])});
                loudest = std::max(loudest, peaks.back().db);
            }
        }
        std::vector<Peak> off;
        // The loudest peak is taken over on-key and off-key peaks together, so a level says how
        // far the tone lies under the music. A peak within 50 cents of a given note is dropped:
        // for 440 Hz that is about 427.5 to 452.9 Hz.
        for (const auto& p : peaks)
            if (p.db >= loudest - rangeDb && std::none_of(onTheNotes.begin(), onTheNotes.end(),
                                                          [&](double f) { return cents(p.hz, f) <= 50.0; }))
                off.push_back({p.hz, p.db - loudest});
        return off;
    };
    const auto a = offKeyPeaks(first), b = offKeyPeaks(second);
    FixedTone result;
    for (const auto& p : a)
        for (const auto& q : b)
            if (cents(p.hz, q.hz) <= 20.0 && std::max(p.db, q.db) > result.levelDb)
                result = {p.db >= q.db ? p.hz : q.hz, std::max(p.db, q.db)};
    return result;
}

// Reduces a render to two curves that distance compares: the power in 26 third-octave bands from
// 40 Hz up, and the power of each 100 ms. Both are taken relative to their own mean, so a louder
// render of the same sound gives nearly the same print. A last window shorter than 100 ms is left
// out.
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

// Adds the RMS difference of the bands to half that of the envelopes, in decibels: 3 dB between
// the bands and 4 dB between the envelopes give 5. Envelopes are compared window by window up to
// the shorter one's end, so the figure means most when both renders play the same phrase at the
// same tempo.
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
