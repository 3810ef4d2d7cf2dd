// The synthesizer voice through the built VST3 module: unison partials, mixer modes on two sines, the
// band-limited Classic saw and square, legato glide, velocity gain and random voice settings. Without a
// master envelope modulator the voice envelope keeps its built-in 1 s attack and decay, so levels are read in
// the sustain from 2.2 s on.
#include "E2ESignal.h"
#include "PluginFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <complex>
#include <random>
#include <vector>

namespace zezi::e2e
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 480;

// Magnitudes of the first 2^k samples under a 4-term Blackman-Harris window (side lobes 92 dB down).
std::vector<double> spectrum(const std::vector<float>& x, size_t size)
{
    std::vector<std::complex<double>> a(size);
    for (size_t n = 0; n < size; ++n)
    {
        const double t = 2.0 * M_PI * static_cast<double>(n) / static_cast<double>(size);
        a[n] =
            x[n] * (0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t));
    }
    for (size_t i = 1, j = 0; i < size; ++i)
    {
        size_t bit = size >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= size; len <<= 1)
    {
        const auto w = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < size; i += len)
        {
            std::complex<double> wk = 1.0;
            for (size_t k = 0; k < len / 2; ++k, wk *= w)
            {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    std::vector<double> mag(size / 2);
    for (size_t k = 0; k < size / 2; ++k)
        mag[k] = std::abs(a[k]);
    return mag;
}

// The strongest component that is neither a harmonic of f below the Nyquist frequency nor DC, in dB
// relative to the fundamental.
double worstAliasDb(const std::vector<float>& x, double f)
{
    constexpr size_t size = 65536;
    const auto mag = spectrum(x, size);
    const double binHz = rate / size, lobe = 6.0 * binHz;
    double fundamental = 0.0, worst = 0.0;
    for (size_t k = 0; k < mag.size(); ++k)
    {
        const double hz = static_cast<double>(k) * binHz;
        const double m = std::round(hz / f);
        if (std::abs(hz - f) <= lobe)
            fundamental = std::max(fundamental, mag[k]);
        else if (hz > lobe && !(m >= 1.0 && m * f <= rate / 2 && std::abs(hz - m * f) <= lobe))
            worst = std::max(worst, mag[k]);
    }
    return 20.0 * std::log10(std::max(worst, 1e-30) / fundamental);
}

class HostVoice : public PluginFixture
{
protected:
    void SetUp() override
    {
        for (auto* p : host().ownParameters())
            p->setValue(p->getDefaultValue());
    }

    // One note of `seconds` from the start of a fresh render; the whole output, left channel. The note's
    // 1 s release then runs out, so the plug-in's voices are free for the next render.
    std::vector<float> playLeft(int note, double seconds, int velocity = 100)
    {
        startSession(rate, blockSize);
        const int blocks = static_cast<int>(std::ceil(seconds * rate / blockSize));
        playNote(note, 0.0, blocks * blockSize / rate, velocity);
        const auto out = renderBlocks(blocks);
        EXPECT_TRUE(allFinite(out));
        renderBlocks(static_cast<int>(1.2 * rate / blockSize));
        return {out.getReadPointer(0), out.getReadPointer(0) + out.getNumSamples()};
    }

    static std::vector<float> window(const std::vector<float>& x, double from, double to)
    {
        return {x.begin() + static_cast<long>(from * rate), x.begin() + static_cast<long>(to * rate)};
    }

    // Amplitude of the component at f Hz over a window holding whole cycles of it.
    static double amplitudeAt(const std::vector<float>& x, double f)
    {
        std::complex<double> acc = 0.0;
        for (size_t n = 0; n < x.size(); ++n)
            acc +=
                static_cast<double>(x[n]) * std::polar(1.0, -2.0 * M_PI * f * static_cast<double>(n) / rate);
        return 2.0 * std::abs(acc) / static_cast<double>(x.size());
    }

    void sineOnOscillator(int osc)
    {
        const juce::String o(osc);
        setParameter("Osc " + o + " Ctrl 1", 0.0f);
        setParameter("Osc " + o + " Ctrl 2", 0.0f);
    }
};

TEST_F(HostVoice, UnisonOfFourWithFullDetuneGivesFourEqualPartials)
{
    sineOnOscillator(1);
    const auto single = window(playLeft(69, 3.2), 2.2, 3.2);
    const double alone = amplitudeAt(single, 440.0);
    ASSERT_GT(alone, 0.01);

    setParameter("Osc 1 Uni Voices", 3.0f / 7.0f); // four copies
    setParameter("Osc 1 Uni Tune", 1.0f);          // full detune: f (1 + i / 4)
    const auto four = window(playLeft(69, 3.2), 2.2, 3.2);
    for (const double f : {440.0, 550.0, 660.0, 770.0})
        EXPECT_NEAR(amplitudeAt(four, f) / alone, 0.25, 0.01) << f << " Hz";
    for (const double f : {495.0, 880.0, 1100.0})
        EXPECT_LT(amplitudeAt(four, f) / alone, 0.01) << f << " Hz";
}

TEST_F(HostVoice, MixerModesCombineTwoSinesByTheirFormulas)
{
    sineOnOscillator(1);
    sineOnOscillator(2);
    setParameter("Osc 2 Enabled", 1.0f);
    setParameter("Osc 2 Tune", 0.75f); // an octave up

    struct ModeCase
    {
        int mode;
        float blend;
        double f2, f3; // partials at 880 and 1320 Hz relative to the one at 440
    };
    // Linear at 0.5: (x + y) / 2. Equal at 0.5: x + y. Ring Mod at 0: 2xy, and sin a sin 2a is
    // (cos a - cos 3a) / 2.
    const ModeCase cases[] = {{0, 0.5f, 1.0, 0.0}, {1, 0.5f, 1.0, 0.0}, {3, 0.0f, 0.0, 1.0}};
    double linearLevel = 0.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        setParameter("Mix Mode", static_cast<float>(c.mode) / 7.0f);
        setParameter("Mix Special", c.blend);
        const auto x = window(playLeft(69, 3.2), 2.2, 3.2);
        const double base = amplitudeAt(x, 440.0);
        ASSERT_GT(base, 0.001);
        EXPECT_NEAR(amplitudeAt(x, 880.0) / base, c.f2, 0.02);
        EXPECT_NEAR(amplitudeAt(x, 1320.0) / base, c.f3, 0.02);
        if (c.mode == 0)
            linearLevel = base;
        if (c.mode == 1)
        {
            EXPECT_NEAR(base / linearLevel, 2.0, 0.02);
        }
    }
}

TEST_F(HostVoice, ClassicSawAndSquareStayBandLimitedUpToTwoKilohertz)
{
    setParameter("Osc 1 Ctrl 2", 1.0f); // all SUB, tuned to the main pitch
    for (const float shape : {0.0f, 1.0f})
    {
        setParameter("Osc 1 Ctrl 3", shape); // saw, then square
        for (const int note : {45, 69, 84, 95})
        {
            SCOPED_TRACE(testing::Message() << (shape == 0.0f ? "saw" : "square") << " note " << note);
            const auto x = window(playLeft(note, 3.6), 2.2, 3.6);
            EXPECT_LT(worstAliasDb(x, 440.0 * std::pow(2.0, (note - 69) / 12.0)), -60.0);
        }
    }
}

// Frequency from interpolated rising zero crossings of x[from, to) seconds (each crossing test looks one
// sample back, so the window starts a sample early).
double frequencyBetween(const std::vector<float>& x, double from, double to)
{
    const auto begin = static_cast<size_t>(from * rate);
    const auto end = std::min(x.size(), static_cast<size_t>(to * rate));
    if (begin == 0 || begin >= end)
        return 0.0;
    return signal::zeroCrossingFrequency(std::vector<float>(x.begin() + static_cast<long>(begin) - 1,
                                                            x.begin() + static_cast<long>(end)),
                                         rate);
}

TEST_F(HostVoice, LegatoGlidesOverTheSquaredLegatoTime)
{
    sineOnOscillator(1);
    const auto original = saveState();
    auto legato = std::make_unique<juce::XmlElement>(*original);
    legato->setAttribute("NumberOfVoices", "Legato");
    legato->setAttribute("Legato", 0.5); // 0.25 s
    loadState(*legato);

    startSession(rate, blockSize);
    playNote(57, 0.0, 3.0);
    playNote(69, 2.3, 0.7);
    const auto out = renderBlocks(static_cast<int>(3.0 * rate / blockSize));
    renderBlocks(static_cast<int>(1.2 * rate / blockSize));
    const std::vector<float> x(out.getReadPointer(0), out.getReadPointer(0) + out.getNumSamples());
    loadState(*original);

    const double from = 220.0, to = 440.0;
    EXPECT_NEAR(frequencyBetween(x, 2.0, 2.29), from, 0.5);
    // An exponential glide: 90 % of the way at half the time, 99 % at the full time.
    EXPECT_NEAR((frequencyBetween(x, 2.3 + 0.115, 2.3 + 0.135) - from) / (to - from), 0.9, 0.04);
    EXPECT_NEAR(frequencyBetween(x, 2.3 + 0.3, 2.99), to, 1.0);
}

TEST_F(HostVoice, VelocityScalesTheVoice)
{
    sineOnOscillator(1);
    const double loud = amplitudeAt(window(playLeft(69, 3.2, 127), 2.2, 3.2), 440.0);
    const double soft = amplitudeAt(window(playLeft(69, 3.2, 64), 2.2, 3.2), 440.0);
    // 7-bit velocities become 14-bit values: 127 gives 16383, 64 gives 8192; the Master ADSR's default
    // depth (0.5) gives the velocity half of the gain: v x 0.5 + 0.5.
    EXPECT_NEAR(soft / loud, 8192.0 / 16383.0 * 0.5 + 0.5, 0.005);
}

TEST_F(HostVoice, RandomVoiceSettingsNeverGiveNaN)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    startSession(rate, blockSize);
    for (int round = 0; round < 16; ++round)
    {
        for (auto* p : host().ownParameters())
        {
            const auto name = p->getName(64);
            if (name.startsWith("Osc") || name.startsWith("Mix") || name.startsWith("Gain") ||
                name.startsWith("Filter") || name == "Cutoff" || name == "Resonance" || name == "Pan" ||
                name == "Enabled Drive")
                p->setValue(unit(random));
        }
        const double start = session().getSamplePosition() / rate;
        playNote(30 + round * 4, start, 0.15);
        const auto out = renderBlocks(20);
        ASSERT_TRUE(allFinite(out)) << "round " << round;
        EXPECT_LT(peak(out, 0, out.getNumSamples()), 20.0f);
    }
}
} // namespace
} // namespace zezi::e2e
