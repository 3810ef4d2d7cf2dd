/*
 * Checks a dry/wet mixer that can delay the dry signal to line it up with a late wet one. Each
 * test sets a mix and a latency, then feeds noise, an impulse or constants and compares the output
 * with the inputs or with gains worked out by hand. The mix is smoothed, so tests that need an
 * exact value from the first sample use jumpTo() instead of setTarget().
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/utilities/QMDryWet.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

// The fixed seed gives the same samples on each run, so a failing index can be found again.
std::vector<float> noise(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (auto& x : v)
        x = dist(gen);
    return v;
}

TEST(QMDryWet, EndsAreExactlyDryAndWetWithCompensation)
{
    // A latency of 0 turns the compensation off, as the check on the flag below shows; 1 is the
    // shortest whole delay.
    const unsigned latencies[] = {0, 1, 7, 64, 1000};
    for (double rate : testRates)
        for (bool equalGain : {false, true})
            for (unsigned latency : latencies)
                for (float m : {0.0f, 1.0f})
                {
                    gam::Domain d(rate);
                    QMDryWet dw;
                    dw.setDomain(d);
                    dw.equalGain = equalGain;
                    dw.setLatencySamples(latency);
                    EXPECT_EQ(dw.compensate, latency != 0);
                    dw.mix.jumpTo(m);

                    // Four different seeds, so that swapped channels or a mix-up of dry and wet
                    // cannot pass unnoticed.
                    const auto dryL = noise(4096, 1), dryR = noise(4096, 2);
                    const auto wetL = noise(4096, 3), wetR = noise(4096, 4);
                    for (std::size_t n = 0; n < dryL.size(); ++n)
                    {
                        const auto out = dw.processStereo({dryL[n], dryR[n]}, {wetL[n], wetR[n]});
                        // Until the delay has filled, the dry side is silent. The test also keeps
                        // n - latency from wrapping around, as both are unsigned. With a latency
                        // of 7, sample 10 must return input 3.
                        const bool early = n < latency;
                        const StereoFrame dry =
                            early ? StereoFrame{} : StereoFrame{dryL[n - latency], dryR[n - latency]};
                        const StereoFrame expected = m == 0.0f ? dry : StereoFrame{wetL[n], wetR[n]};
                        ASSERT_EQ(out, expected) << "n " << n << " latency " << latency << " mix " << m
                                                 << " equal gain " << equalGain << " at " << rate;
                    }
                }
}

TEST(QMDryWet, EqualGainMiddleSumsBothAtUnity)
{
    ScopedMasterRate master(48000.0);
    QMDryWet dw;
    dw.equalGain = true;
    dw.mix.jumpTo(0.5f);
    // Both signals at full gain give 0.25 + 0.5. The plain law below halves each of them and gives
    // 0.375.
    EXPECT_EQ(dw.processMono(0.25f, 0.5f), 0.75f);
    dw.equalGain = false;
    EXPECT_FLOAT_EQ(dw.processMono(0.25f, 0.5f), 0.375f);
    dw.mix.jumpTo(0.25f);
    dw.equalGain = true;
    EXPECT_FLOAT_EQ(dw.processMono(1.0f, 1.0f), 1.5f); // dry at full gain, wet at half
}

TEST(QMDryWet, FractionalLatencyInterpolatesAndMonoUsesTheLeftLine)
{
    gam::Domain d(44100.0);
    QMDryWet dw;
    dw.setDomain(d);
    dw.mix.jumpTo(0.0f);
    // A delay of two and a half samples, which forces a read between two stored inputs.
    dw.setLatencySeconds(2.5 / 44100.0);
    EXPECT_TRUE(dw.compensate);

    const float in[] = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f};
    std::vector<float> out;
    for (float x : in)
        out.push_back(dw.processMono(x, 0.0f));
    EXPECT_FLOAT_EQ(out[3], 1.5f); // halfway between the inputs 2 and 3 samples ago
    // Halfway between the inputs 4 and 8, which came 3 and 2 samples before.
    EXPECT_FLOAT_EQ(out[5], 6.0f);

    // The right line has not moved: its first read is still silence.
    const auto f = dw.processStereo({0.0f, 5.0f}, {0.0f, 0.0f});
    EXPECT_EQ(f.right, 0.0f);

    dw.setLatencySeconds(0.0);
    EXPECT_FALSE(dw.compensate);
    EXPECT_EQ(dw.processMono(0.125f, 0.0f), 0.125f);
}

TEST(QMDryWet, CompensationKeepsItsTimeAcrossRateChanges)
{
    gam::Domain d(44100.0);
    QMDryWet dw;
    dw.setDomain(d);
    dw.mix.jumpTo(0.0f);
    dw.setLatencySamples(441);
    // The latency was given as 441 samples at 44100 Hz, which is 10 ms. At the doubled rate the
    // same time takes 882 samples.
    d.spu(88200.0);
    int delay = -1;
    // Sends a single 1 and finds the sample where it returns. If it does not return, the delay
    // stays -1 and the check fails.
    for (int n = 0; n < 2000 && delay < 0; ++n)
        if (dw.processMono(n == 0 ? 1.0f : 0.0f, 0.0f) == 1.0f)
            delay = n;
    EXPECT_EQ(delay, 882);
}

TEST(QMDryWet, ForceDryGlidesToPureDry)
{
    for (double rate : testRates)
    {
        gam::Domain d(rate);
        QMDryWet dw;
        dw.setDomain(d);
        dw.mix.jumpTo(1.0f);
        dw.forceDry = true;
        const int settle = static_cast<int>(0.01 * rate);
        float out = 0.0f;
        for (int n = 0; n < settle; ++n)
            out = dw.processMono(1.0f, 0.0f);
        // The smoother has covered 99 % of the way after 0.01 s, so the dry gain is about 0.99.
        // With dry at 1 and wet at 0 the output is that gain.
        EXPECT_NEAR(out, 1.0f, 0.011f);
        for (int n = 0; n < 4 * settle; ++n)
            out = dw.processMono(1.0f, 0.0f);
        // Further time lets the glide land on exact dry; a small wet remainder would fail here.
        EXPECT_EQ(out, 1.0f);
        dw.mix.setTarget(1.0f); // held at dry while forced
        EXPECT_EQ(dw.processMono(1.0f, 0.0f), 1.0f);
    }
}

TEST(QMDryWet, SilenceAfterLoudInputStaysClean)
{
    gam::Domain d(44100.0);
    QMDryWet dw;
    dw.setDomain(d);
    dw.setLatencySamples(100);
    // One second at up to a thousand times full scale fills the delay. Its last 100 samples still
    // come out after the input has gone silent.
    const auto loud = noise(44100, 7);
    for (float x : loud)
        dw.processStereo({x * 1000.0f, -x * 1000.0f}, {x, x});
    // A moving mix during the silence lets the smoother and the emptying delay run together.
    dw.mix.setTarget(0.2f);
    for (int n = 0; n < 88200; ++n)
    {
        const auto f = dw.processStereo({}, {});
        ASSERT_TRUE(isCleanSample(f.left) && isCleanSample(f.right)) << n;
    }
}

} // namespace
