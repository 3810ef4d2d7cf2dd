/*
 * Checks the two band-limited generators at three levels: the fields that setHarmonics derives
 * from a harmonic count, the way a gam::Domain feeds that count as rate and frequency change, and
 * the spectrum and level of the sound that tick() puts out. In the later tests a generator is
 * attached to a domain first and then given a frequency, so the harmonic count is half the
 * domain's rate over that frequency. The spectral tests discard half a second before they measure.
 * Field checks read the generators' state directly, so they are tied to its layout as well as to
 * the sound.
 */
#include "SynthTestSupport.h"
#include "synth/QMGamSaw.h"
#include "synth/QMGamSquare.h"

#include "gam/Domain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// One requested count with the fields expected from it. For n = 11.25 the saw holds 11 harmonics,
// amplitude 0.5 / 11.25, kernel factor 11 + 0.5 and peak 2 * 11 * amplitude. The square rounds 11
// up to the even 12, and its peak is 12 / (11.25 + 1).
struct HarmonicsCase
{
    // May be fractional: the amplitude and the square's normaliser use it unrounded, while the
    // counts are whole.
    float n;
    float sawCount, sawAmplitude, sawKernel, sawPeak;
    float squareBound, squarePeak;
};

// n harmonics: the saw keeps floor(n), the square the even number at or above it.
const HarmonicsCase harmonicsCases[] = {
    {10.5f, 10.0f, 0.5f / 10.5f, 10.5f, 20.0f * 0.5f / 10.5f, 10.0f, 10.0f / 11.5f},
    {11.25f, 11.0f, 0.5f / 11.25f, 11.5f, 22.0f * 0.5f / 11.25f, 12.0f, 12.0f / 12.25f},
    {1.5f, 1.0f, 0.5f / 1.5f, 1.5f, 1.0f / 1.5f, 2.0f, 2.0f / 2.5f},
    {2.0f, 2.0f, 0.25f, 2.5f, 1.0f, 2.0f, 2.0f / 3.0f},
    {0.7f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f}, // above half the rate: silent
};

TEST(QMBuzzBase, HarmonicFieldsFollowTheRequestedCount)
{
    for (const auto& c : harmonicsCases)
    {
        SCOPED_TRACE(c.n);
        QMGamSaw saw;
        saw.setHarmonics(c.n);
        EXPECT_EQ(saw.harmonicCount, c.sawCount);
        EXPECT_FLOAT_EQ(saw.amplitude, c.sawAmplitude);
        EXPECT_FLOAT_EQ(saw.kernelFactor, c.sawKernel);
        EXPECT_FLOAT_EQ(saw.peakValue, c.sawPeak);

        QMGamSquare square;
        square.setHarmonics(c.n);
        EXPECT_EQ(square.evenBound, c.squareBound);
        EXPECT_FLOAT_EQ(square.peakValue, c.squarePeak);
        // The normaliser follows the request even in the silent case: 0.7 gives 1.7.
        EXPECT_FLOAT_EQ(square.normaliser, c.n + 1.0f);
    }
}

TEST(QMBuzzBase, UnchangedOrNonFiniteCountsAreHarmless)
{
    QMGamSaw saw;
    saw.setHarmonics(5.5f);
    // A marker no request here would produce: if it survives the second call, the fields were left
    // alone.
    saw.kernelFactor = 99.0f; // an unchanged request must not recompute
    saw.setHarmonics(5.5f);
    EXPECT_EQ(saw.kernelFactor, 99.0f);

    // A zero frequency asks for infinitely many harmonics: the generator falls silent, never NaN.
    gam::Domain d(48000.0);
    saw.domain(d);
    saw.setFrequency(0.0f);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(std::isfinite(saw.tick()));
    EXPECT_EQ(saw.amplitude, 0.0f);
}

TEST(QMBuzzBase, RateChangeKeepsTheFrequencyAndRefitsTheHarmonics)
{
    gam::Domain d(48000.0);
    QMGamSaw saw;
    saw.domain(d);
    saw.setFrequency(1000.0f);
    EXPECT_EQ(saw.harmonicCount, 24.0f);
    // The domain passes the new rate on to its observers. Half the rate is now 48000, so 1000 Hz
    // has room for 48 harmonics instead of 24.
    d.spu(96000.0);
    EXPECT_NEAR(saw.freq(), 1000.0f, 0.01f);
    EXPECT_EQ(saw.halfRate, 48000.0f);
    EXPECT_EQ(saw.harmonicCount, 48.0f);
}

TEST(QMBuzzBase, CopiesFollowTheDomainOfTheirSource)
{
    // Declared before the vector, so it outlives the generators that observe it.
    gam::Domain d(48000.0);
    std::vector<QMGamSaw> saws(1);
    saws[0].domain(d);
    saws[0].setFrequency(500.0f);
    for (int i = 0; i < 20; ++i) // the vector reallocates and moves its elements
        saws.push_back(saws.back());
    for (const auto& s : saws)
        EXPECT_TRUE(d.hasObserver(s));
    // Reaches all 21 saws through the domain alone: 12000 / 500 = 24 harmonics.
    d.spu(24000.0);
    for (const auto& s : saws)
    {
        EXPECT_NEAR(s.freq(), 500.0f, 0.01f);
        EXPECT_EQ(s.harmonicCount, 24.0f);
    }
    const auto before = d.observerCount();
    // Destroys 20 saws, and each must take itself off the domain's observers.
    saws.resize(1);
    EXPECT_EQ(d.observerCount(), before - 20);
}

// MIDI notes up to 2 kHz.
const double noteFrequencies[] = {55.0, 110.0, 261.63, 440.0, 880.0, 1234.5, 1567.98, 1975.53, 2000.0};

template <class Generator> void expectBandLimited(double rate)
{
    for (const double f : noteFrequencies)
    {
        SCOPED_TRACE(f);
        // A new domain and generator for each note, so no integrator state carries over from the
        // one before.
        gam::Domain d(rate);
        Generator g;
        g.domain(d);
        g.setFrequency(static_cast<float>(f));
        // Half a second lets the leaky integrator settle its starting offset.
        const auto x = synthtest::record([&] { return g.tick(); }, 65536, static_cast<int>(rate / 2));
        const auto r = synthtest::aliasReport(x, f, rate);
        EXPECT_LT(r.worstDb, -60.0) << "at " << r.worstHz << " Hz";
    }
}

TEST(QMGamSaw, EveryComponentBesidesTheHarmonicsIsSixtyDecibelsDown)
{
    expectBandLimited<QMGamSaw>(48000.0);
    expectBandLimited<QMGamSaw>(44100.0);
}

TEST(QMGamSquare, EveryComponentBesidesTheHarmonicsIsSixtyDecibelsDown)
{
    expectBandLimited<QMGamSquare>(48000.0);
    expectBandLimited<QMGamSquare>(44100.0);
}

TEST(QMGamSaw, HarmonicsFallAsOneOverKAndPeaksStayNearSixTenths)
{
    const double rate = 48000.0;
    gam::Domain d(rate);
    QMGamSaw saw;
    QMGamSquare square;
    saw.domain(d);
    square.domain(d);
    saw.setFrequency(480.0f);
    square.setFrequency(480.0f);
    // One second at 48 kHz holds 480 whole periods of 100 samples, so the harmonics complete whole
    // cycles too.
    const auto s = synthtest::record([&] { return saw.tick(); }, 48000, 24000);
    const auto q = synthtest::record([&] { return square.tick(); }, 48000, 24000);
    const double a1 = synthtest::amplitudeAt(s, 480.0, rate);
    // An ideal saw between -0.5 and 0.5 has harmonics of 1 / (pi * k), hence amplitude times k
    // stays constant below.
    EXPECT_NEAR(a1, 1.0 / M_PI, 0.01);
    for (int k = 2; k <= 8; ++k)
        EXPECT_NEAR(synthtest::amplitudeAt(s, 480.0 * k, rate) * k, a1, 0.01) << k;
    // The square holds only the odd harmonics.
    EXPECT_NEAR(synthtest::amplitudeAt(q, 480.0, rate), 2.0 / M_PI, 0.02);
    EXPECT_NEAR(synthtest::amplitudeAt(q, 1440.0, rate), 2.0 / (3.0 * M_PI), 0.01);
    EXPECT_LT(synthtest::amplitudeAt(q, 960.0, rate), 1e-3);
    for (const auto* x : {&s, &q})
    {
        const auto [lo, hi] = std::minmax_element(x->begin(), x->end());
        // The ideal waves reach 0.5; cutting off the harmonics adds an overshoot of about 0.09 at
        // the jumps, which this bound leaves room for.
        EXPECT_LT(*hi, 0.75f);
        EXPECT_GT(*lo, -0.75f);
    }
}

TEST(QMGamSaw, AboveHalfTheRateTheGeneratorsDecayInsteadOfAliasing)
{
    gam::Domain d(48000.0);
    QMGamSaw saw;
    QMGamSquare square;
    saw.domain(d);
    square.domain(d);
    saw.setFrequency(200.0f);
    square.setFrequency(200.0f);
    for (int i = 0; i < 1000; ++i)
    {
        saw.tick();
        square.tick();
    }
    // 24000 / 30000 is 0.8, less than one harmonic, so the amplitude becomes zero and only the
    // integrator's leak is left.
    saw.setFrequency(30000.0f);
    square.setFrequency(30000.0f);
    const float sawStart = saw.integrator, squareStart = square.integrator;
    for (int i = 0; i < 100; ++i)
    {
        saw.tick();
        square.tick();
    }
    // Each tick keeps 0.999 of the level, so about 90% remains after 100 ticks: a fade, not a jump
    // to zero.
    EXPECT_FLOAT_EQ(saw.integrator, sawStart * std::pow(0.999f, 100.0f));
    EXPECT_FLOAT_EQ(square.integrator, squareStart * std::pow(0.999f, 100.0f));
}

} // namespace
