/*
 * Measures crossover filters that split a signal into two or three bands, and a three-band
 * equalizer, mainly by sending tones through them and reading the gain in decibels. The splitters'
 * process calls hand back the sum of the bands and also fill one output per band, so a test can
 * check the whole or a part. Gains and crossovers can glide towards new settings, which is why
 * some tests call reset before measuring and one deliberately does not.
 */
#include "plugin/dsp/FilterTestSupport.h"
#include "dsp/filters/QMEqualizer3.h"
#include "dsp/filters/QMFrequencySplitter2.h"
#include "dsp/filters/QMFrequencySplitter3.h"
#include "gam/Domain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

using filtertest::gainDb;

constexpr double rates[] = {44100.0, 48000.0};
constexpr double probes[] = {40.0, 300.0, 800.0, 1200.0, 3000.0, 6000.0, 12000.0};

// The sum of the bands is an all-pass; the rounded damping constants cost a
// little flatness in the steeper modes.
struct FlatnessFact
{
    int mode;
    // Largest deviation from 0 dB allowed for the summed bands. A negative two-band value makes
    // the two-band test skip that mode; mode 0 is compared there sample by sample with mode 3
    // instead.
    double twoBandDb, threeBandDb;
};
constexpr FlatnessFact flatness[] = {{0, -1.0, 0.002}, {1, 0.004, 0.008}, {2, 0.016, 0.032}, {3, 0.15, 0.3}};

TEST(QMFrequencySplitter2, BandsSumFlat)
{
    for (double rate : rates)
        for (const auto& fact : flatness)
        {
            if (fact.twoBandDb < 0.0)
                continue;
            gam::Domain d(rate);
            for (double f : probes)
            {
                QMFrequencySplitter2 splitter(800.0f, fact.mode);
                splitter.setDomain(d);
                StereoFrame low, high;
                const auto [left, right] = filtertest::stereoGainDb(
                    [&](StereoFrame x) { return splitter.processStereo(x, low, high); }, rate, f);
                EXPECT_NEAR(left, 0.0, fact.twoBandDb) << "mode " << fact.mode << " at " << f << ", " << rate;
                EXPECT_NEAR(right, 0.0, fact.twoBandDb);
            }
        }
}

TEST(QMFrequencySplitter3, BandsSumFlat)
{
    for (double rate : rates)
        for (const auto& fact : flatness)
        {
            gam::Domain d(rate);
            for (double f : probes)
            {
                QMFrequencySplitter3 splitter(500.0f, 4000.0f, fact.mode);
                splitter.setDomain(d);
                StereoFrame low, mid, high;
                const auto [left, right] = filtertest::stereoGainDb(
                    [&](StereoFrame x) { return splitter.processStereo(x, low, mid, high); }, rate, f);
                EXPECT_NEAR(left, 0.0, fact.threeBandDb)
                    << "mode " << fact.mode << " at " << f << ", " << rate;
                EXPECT_NEAR(right, 0.0, fact.threeBandDb);
                float l = 0.0f, m = 0.0f, h = 0.0f;
                EXPECT_NEAR(gainDb([&](float x) { return splitter.processMono(x, l, m, h); }, rate, f), 0.0,
                            fact.threeBandDb);
            }
        }
}

// Each band of a 24 dB/octave split is -6 dB at its crossover and falls 24 dB an octave beyond.
TEST(QMFrequencySplitter2, BandsCrossAtMinusSixDecibels)
{
    for (double rate : rates)
    {
        gam::Domain d(rate);
        const auto band = [&](bool wantLow, double f)
        {
            QMFrequencySplitter2 splitter(1000.0f, 1);
            splitter.setDomain(d);
            return gainDb(
                [&](float x)
                {
                    float low = 0.0f, high = 0.0f;
                    splitter.processMono(x, low, high);
                    return wantLow ? low : high;
                },
                rate, f);
        };
        // -6.02 dB is a factor of 0.5, so at the crossover two in-phase halves add up to the full
        // level.
        EXPECT_NEAR(band(true, 1000.0), -6.02, 0.05);
        EXPECT_NEAR(band(false, 1000.0), -6.02, 0.05);
        // 4000 Hz lies two octaves above the crossover and 250 Hz two below, and two octaves at 24
        // dB each make 48 dB.
        EXPECT_NEAR(band(true, 4000.0), -48.0, 2.0);
        EXPECT_NEAR(band(false, 250.0), -48.0, 2.0);
    }
}

TEST(QMFrequencySplitter2, ModeZeroRunsTheSteepestChain)
{
    gam::Domain d(44100.0);
    QMFrequencySplitter2 zero(800.0f, 0), three(800.0f, 3);
    zero.setDomain(d);
    three.setDomain(d);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int i = 0; i < 2000; ++i)
    {
        float x = noise(rng), x3 = x, l = 0, h = 0, l3 = 0, h3 = 0;
        zero.processMono(x, l, h);
        three.processMono(x3, l3, h3);
        // Both splitters get the same noise from empty states, so exact equality can be asked for;
        // a tolerance would also accept a chain that is merely similar.
        ASSERT_EQ(l, l3);
        ASSERT_EQ(h, h3);
    }
}

// With one gain at 0 the output is exactly the other bands.
TEST(QMFrequencySplitter3, ZeroGainRemovesExactlyThatBand)
{
    for (int muted = 0; muted < 3; ++muted)
    {
        gam::Domain d(48000.0);
        QMFrequencySplitter3 splitter(400.0f, 3000.0f, 1);
        splitter.setDomain(d);
        // The muted band has to be exactly 0 from the first sample on, so the gains are set and
        // then reset before input arrives; a gain still gliding down would fail the check.
        splitter.setBandGains(muted == 0 ? 0.0f : 1.0f, muted == 1 ? 0.0f : 1.0f, muted == 2 ? 0.0f : 1.0f);
        splitter.reset();
        std::mt19937 rng(2);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        for (int i = 0; i < 2000; ++i)
        {
            StereoFrame frame{noise(rng), noise(rng)}, low, mid, high;
            splitter.processStereo(frame, low, mid, high);
            const StereoFrame bands[] = {low, mid, high};
            ASSERT_EQ(bands[muted].left, 0.0f);
            // The call has overwritten frame with its output, so this compares the returned sum
            // with the bands, not the noise that went in.
            ASSERT_EQ(frame.left, low.left + mid.left + high.left);
        }
        // A tone inside the muted band is gone from the sum.
        const double inside[] = {60.0, 1100.0, 15000.0};
        // 1100 Hz sits about one and a half octaves from both crossovers, so the neighbouring
        // bands still let a little of it through; hence a bound of -25 dB and not exact silence.
        StereoFrame low, mid, high;
        EXPECT_LT(filtertest::stereoGainDb([&](StereoFrame x)
                                           { return splitter.processStereo(x, low, mid, high); },
                                           48000.0, inside[muted])
                      .first,
                  -25.0)
            << muted;
    }
}

TEST(QMFrequencySplitter3, CrossoverGlideSettlesWithinAHundredSamples)
{
    gam::Domain d(44100.0);
    QMFrequencySplitter3 splitter(500.0f, 4000.0f, 1);
    splitter.setDomain(d);
    splitter.setCrossoverFrequencies(200.0f, 8000.0f);
    float l = 0, m = 0, h = 0;
    for (int i = 0; i < 100; ++i)
    {
        float x = 0.0f;
        splitter.processMono(x, l, m, h);
    }
    // The glides cover 300 Hz and 4000 Hz. The allowances of 3 Hz and 40 Hz are 1% of those
    // distances, plus 0.01 of slack.
    EXPECT_NEAR(splitter.lowCrossoverSmoother.current, 200.0f, 3.0f + 0.01f);
    EXPECT_NEAR(splitter.highCrossoverSmoother.current, 8000.0f, 40.0f + 0.01f);
}

TEST(QMFrequencySplitters, ResetKeepsTheTails)
{
    gam::Domain d(44100.0);
    QMFrequencySplitter2 two(800.0f, 1);
    QMFrequencySplitter3 three(500.0f, 4000.0f, 2);
    two.setDomain(d);
    three.setDomain(d);
    float l = 0, m = 0, h = 0;
    for (int i = 0; i < 100; ++i)
    {
        float x = 1.0f, y = 1.0f;
        two.processMono(x, l, h);
        three.processMono(y, l, m, h);
    }
    two.reset();
    three.reset();
    // With silence going in, a nonzero output can only come from filter states that the constant 1
    // built up and reset left in place.
    float x = 0.0f, y = 0.0f;
    EXPECT_NE(two.processMono(x, l, h), 0.0f);
    EXPECT_NE(three.processMono(y, l, m, h), 0.0f);
}

TEST(QMEqualizer3, BandGainsShapeTheSpectrum)
{
    for (double rate : rates)
    {
        gam::Domain d(rate);
        QMEqualizer3 eq;
        eq.setDomain(d);
        eq.setCrossoverFrequencies(300.0f, 3000.0f);
        // Gains of 2 and 0.5 are +6.02 dB and -6.02 dB; the reset that follows puts them in force
        // before the first tone.
        eq.setBandGains(2.0f, 0.5f, 1.0f);
        eq.reset();
        const auto [low, lowRight] =
            filtertest::stereoGainDb([&](StereoFrame x) { return eq.processStereo(x); }, rate, 40.0);
        EXPECT_NEAR(low, 6.02, 0.1);
        EXPECT_NEAR(lowRight, 6.02, 0.1);
        // 1000 Hz is within two octaves of both crossovers, so the outer bands leak in at their
        // higher gains; the allowance is therefore 0.5 dB here and 0.1 dB at the outer probes.
        EXPECT_NEAR(gainDb([&](float x) { return eq.processMono(x); }, rate, 1000.0), -6.02, 0.5);
        EXPECT_NEAR(gainDb([&](float x) { return eq.processMono(x); }, rate, 18000.0), 0.0, 0.1);
        // The band values of the last frame are kept.
        const StereoFrame out = eq.processStereo({0.5f, 0.25f});
        EXPECT_FLOAT_EQ(out.left, eq.low.left + eq.mid.left + eq.high.left);
        EXPECT_FLOAT_EQ(out.right, eq.low.right + eq.mid.right + eq.high.right);
    }
}

TEST(QMFrequencySplitters, SilenceAfterLoudInputLeavesNoDenormals)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        gam::Domain d(384000.0);
        QMFrequencySplitter2 two(20.0f, mode);
        QMFrequencySplitter3 three(20.0f, 20000.0f, mode);
        two.setDomain(d);
        three.setDomain(d);
        std::mt19937 rng(6);
        std::uniform_real_distribution<float> noise(-8.0f, 8.0f);
        StereoFrame l, m, h;
        for (int i = 0; i < 20000; ++i)
        {
            StereoFrame a{noise(rng), noise(rng)}, b = a;
            two.processStereo(a, l, h);
            three.processStereo(b, l, m, h);
            ASSERT_TRUE(filtertest::isClean(a.left) && filtertest::isClean(b.right));
        }
        float tail = 0.0f;
        // A single 20 Hz pole has a time constant of about 8 ms and would need roughly 90 of them,
        // under a second, to sink from 8 into the subnormal range, so 3 s covers that passage.
        for (int i = 0; i < 384000 * 3; ++i)
        {
            StereoFrame a{}, b{};
            two.processStereo(a, l, h);
            three.processStereo(b, l, m, h);
            ASSERT_TRUE(filtertest::isClean(a.left) && filtertest::isClean(a.right) &&
                        filtertest::isClean(b.left) && filtertest::isClean(b.right))
                << mode << " " << i;
            tail = std::fabs(a.left) + std::fabs(b.right);
        }
        EXPECT_LT(tail, 1.0e-12f) << mode;
    }
}

} // namespace
