/*
 * Compares the measured gain of several recursive filters with closed-form responses, then checks
 * what their states and smoothers do on reset, clear, bypass, rate change and silence. The
 * smoothed filters take a cutoff target and glide to it as samples are processed, so a steady
 * response is measured only once the cutoff has been jumped there or has had time to arrive.
 * Filters attached to a domain follow its rate without a further call.
 */
#include "plugin/dsp/FilterTestSupport.h"
#include "dsp/filters/QMBiquad.h"
#include "dsp/filters/QMClippedBiquad.h"
#include "dsp/filters/QMFirstOrderFilter.h"
#include "dsp/filters/QMInterpolatedFilter.h"
#include "dsp/filters/QMInterpolatedFilter1P.h"
#include "dsp/filters/QMInterpolatedSerialFilters.h"
#include "gam/Domain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

namespace
{

using filtertest::gainDb;
using filtertest::pi;

constexpr double rates[] = {44100.0, 48000.0};

// Cookbook second-order responses as analog prototypes, prewarped at fc.
double cookbookDb(int type, double f, double fc, double q, double rate)
{
    // The ratio of tangents accounts for the frequency warping of the bilinear transform and makes
    // w exactly 1 at fc. There den is 1/q, so with q = 2 the low-pass gain is 2, or +6.02 dB.
    const double w = std::tan(pi * f / rate) / std::tan(pi * fc / rate);
    const double den = std::hypot(1.0 - w * w, w / q);
    // Indexed by type: low-pass, high-pass, band-pass with a peak of 1, and band-pass with a peak
    // of q.
    const double num[] = {1.0, w * w, w / q, w};
    return filtertest::toDb(num[type] / den);
}

TEST(QMInterpolatedFilter, FourTypesFollowTheirPrototypes)
{
    for (double rate : rates)
        for (int type = 0; type < 4; ++type)
            for (double f : {150.0, 1500.0, 9000.0})
            {
                gam::Domain d(rate);
                QMInterpolatedFilter filter(type);
                filter.setDomain(d);
                filter.biquad.res(2.0);
                filter.cutoffSmoother.setTarget(1500.0f);
                // Jumps the cutoff to 1500 Hz; otherwise the tone would be measured while the
                // filter still glided down from 20 kHz.
                filter.reset();
                const auto [left, right] =
                    filtertest::stereoGainDb([&](StereoFrame x) { return filter.processStereo(x); }, rate, f);
                const double expected = cookbookDb(type, f, 1500.0, 2.0, rate);
                EXPECT_NEAR(left, expected, 0.02) << "type " << type << " at " << f << ", " << rate;
                EXPECT_NEAR(right, expected, 0.02) << "type " << type;

                QMInterpolatedFilter mono(type);
                mono.setDomain(d);
                mono.biquad.res(2.0);
                mono.cutoffSmoother.setTarget(1500.0f);
                mono.reset();
                EXPECT_NEAR(gainDb([&](float x) { return mono.processMono(x); }, rate, f), expected, 0.02);
            }
}

// The cutoff starts where its smoother does (20 kHz), not at the biquad's 1 kHz default.
TEST(QMInterpolatedFilter, FreshLowPassStartsNearTwentyKilohertz)
{
    gam::Domain d(48000.0);
    QMInterpolatedFilter filter(0);
    filter.setDomain(d);
    // A second-order low-pass at 1 kHz would hold 5 kHz more than 20 dB down, so a 0.1 dB
    // allowance tells the two starting points apart.
    EXPECT_NEAR(gainDb([&](float x) { return filter.processMono(x); }, 48000.0, 5000.0, 0.01, 0.01), 0.0,
                0.1);
}

TEST(QMInterpolatedFilter, ClearKeepsTheStereoTailButARateChangeDropsIt)
{
    gam::Domain d(44100.0);
    QMInterpolatedFilter filter(0);
    filter.setDomain(d);
    filter.cutoffSmoother.setTarget(300.0f);
    filter.reset();
    for (int i = 0; i < 200; ++i)
    {
        filter.processStereo({1.0f, -1.0f});
        filter.processMono(1.0f);
    }
    // Only the mono state is emptied: the next mono output is exactly 0 while the stereo path
    // still rings.
    filter.clear();
    EXPECT_EQ(filter.processMono(0.0f), 0.0f);
    EXPECT_NE(filter.processStereo({0.0f, 0.0f}).left, 0.0f);

    d.spu(48000.0);
    const StereoFrame after = filter.processStereo({0.0f, 0.0f});
    EXPECT_EQ(after.left, 0.0f);
    EXPECT_EQ(after.right, 0.0f);
}

TEST(QMInterpolatedFilter, DisablingCrossfadesToTheDryInput)
{
    gam::Domain d(44100.0);
    QMInterpolatedFilter filter(1);
    filter.setDomain(d);
    filter.cutoffSmoother.setTarget(5000.0f);
    filter.reset();
    filter.enableFader.switchTo(0.0f);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    float firstStep = 0.0f;
    // 441 samples are 10 ms at 44100 Hz, enough for the fade to end; only after them must the
    // output equal the input exactly.
    for (int i = 0; i < 441; ++i)
    {
        const float x = noise(rng);
        const float y = filter.processMono(x);
        if (i == 0)
            firstStep = y;
    }
    EXPECT_NE(firstStep, 0.0f);
    for (int i = 0; i < 100; ++i)
    {
        const float x = noise(rng);
        ASSERT_EQ(filter.processMono(x), x);
    }
}

// Without a reset the high-pass glides from 20 kHz down to 20 Hz in about 0.05 s.
TEST(QMInterpolatedSerialFilters, HighPassSweepsDownUnlessReset)
{
    for (double rate : rates)
    {
        gam::Domain d(rate);
        QMInterpolatedSerialFilters fresh;
        fresh.setDomain(d);
        double early = 0.0;
        for (int i = 0; i < int(0.003 * rate); ++i)
        {
            const float y = fresh.processMono(0.5f * float(std::sin(2.0 * pi * 1000.0 * i / rate)));
            // Leaves out the first millisecond, so the sudden start of the tone does not set the
            // maximum.
            if (i > int(0.001 * rate))
                early = std::max(early, double(std::fabs(y)));
        }
        // The limit is 0.15 for an input amplitude of 0.5, about -10.5 dB. A high-pass already
        // settled at 20 Hz would let the 1 kHz tone through at nearly 0.5.
        EXPECT_LT(early, 0.5 * 0.3) << rate; // still far above 1 kHz
        EXPECT_NEAR(gainDb([&](float x) { return fresh.processMono(x); }, rate, 1000.0, 0.01, 0.1), 0.0,
                    0.05);

        QMInterpolatedSerialFilters reset;
        reset.setDomain(d);
        reset.reset();
        EXPECT_NEAR(gainDb([&](float x) { return reset.processMono(x); }, rate, 1000.0, 0.01, 0.005), 0.0,
                    0.05);
        // The band edges: -3 dB at both corners (Q 0.707).
        EXPECT_NEAR(gainDb([&](float x) { return reset.processMono(x); }, rate, 20.0, 0.01, 0.5), -3.0, 0.1);
        // At its cutoff a second-order section has a gain equal to its Q, and 0.707 is -3.01 dB;
        // the stereo path has to show the same corner as the mono one.
        const auto stereo = filtertest::stereoGainDb([&](StereoFrame x) { return reset.processStereo(x); },
                                                     rate, 20.0, 0.01, 0.5);
        EXPECT_NEAR(stereo.first, -3.0, 0.1);
    }
}

TEST(QMInterpolatedFilter1P, LowPassAndComplementaryHighPass)
{
    for (double rate : rates)
        for (bool high : {false, true})
            for (double f : {100.0, 1000.0, 8000.0})
            {
                gam::Domain d(rate);
                QMInterpolatedFilter1P filter;
                filter.setDomain(d);
                filter.highPass = high;
                filter.cutoffSmoother.setTarget(1000.0f);
                filter.reset();
                // y = (1 - p) x + p y1 with p = exp(-2 pi fc / rate).
                const double p = std::exp(-2.0 * pi * 1000.0 / rate);
                const std::complex<double> z = std::polar(1.0, -2.0 * pi * f / rate);
                const std::complex<double> lp = (1.0 - p) / (1.0 - p * z);
                // The high-pass is the input minus the low-pass, so the subtraction is done on
                // complex values; subtracting magnitudes would ignore the phase.
                const double expected = filtertest::toDb(std::abs(high ? 1.0 - lp : lp));
                const auto [left, right] =
                    filtertest::stereoGainDb([&](StereoFrame x) { return filter.processStereo(x); }, rate, f);
                EXPECT_NEAR(left, expected, 0.01) << high << " " << f;
                EXPECT_NEAR(right, expected, 0.01);
            }
}

TEST(QMInterpolatedFilter1P, MonoLeavesTheRightPoleAlone)
{
    gam::Domain d(44100.0);
    QMInterpolatedFilter1P filter;
    filter.setDomain(d);
    filter.cutoffSmoother.setTarget(500.0f);
    // There is no reset before this, so the cutoff is still gliding to 500 Hz while the mono calls
    // run.
    filter.processStereo({1.0f, 1.0f});
    const float rightState = filter.poleR.last();
    const float rightFreq = filter.poleR.freq();
    for (int i = 0; i < 100; ++i)
        filter.processMono(1.0f);
    EXPECT_EQ(filter.poleR.last(), rightState);
    EXPECT_EQ(filter.poleR.freq(), rightFreq);
    // Shows that the glide did move on during the mono calls, so the unchanged right pole is not
    // just the result of a smoother at rest.
    EXPECT_NE(filter.poleL.freq(), rightFreq);
}

// g (b0 + b1 z^-1 + b2 z^-2) / (1 + g a1 z^-1 + g a2 z^-2).
TEST(QMClippedBiquad, HeldGainScalesInputAndFeedback)
{
    for (double rate : rates)
    {
        gam::Domain d(rate);
        QMClippedBiquad clipped;
        QMBiquad plain;
        clipped.domain(d);
        clipped.gainSmoother.setDomain(d);
        plain.domain(d);
        clipped.set(2000.0, 3.0, gam::LOW_PASS);
        plain.set(2000.0, 3.0, gam::LOW_PASS);

        std::mt19937 rng(9);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        for (int i = 0; i < 1000; ++i)
        {
            const float x = noise(rng);
            // Same filter; only the rounding of the intermediate value differs.
            ASSERT_NEAR(clipped.processMono(x), plain.processMono(x), 1e-5f) << i;
        }

        for (double g : {0.5, 0.8})
        {
            // The gain is jumped and then held, so the response is that of a fixed linear filter.
            // At g = 0.5 the feedback terms are halved along with the input, so the result is not
            // simply the plain curve 6 dB lower.
            clipped.gainSmoother.jumpTo(float(g));
            for (double f : {500.0, 2000.0, 6000.0})
            {
                const std::complex<double> z = std::polar(1.0, -2.0 * pi * f / rate);
                const auto num = g * (clipped.b0() + clipped.b1() * z + clipped.b2() * z * z);
                const auto den = 1.0 + g * clipped.a1() * z + g * clipped.a2() * z * z;
                const double expected = filtertest::toDb(std::abs(num / den));
                const auto [left, right] = filtertest::stereoGainDb(
                    [&](StereoFrame x) { return clipped.processStereo(x); }, rate, f);
                EXPECT_NEAR(left, expected, 0.01) << g << " " << f;
                EXPECT_NEAR(gainDb([&](float x) { return clipped.processMono(x); }, rate, f), expected, 0.01);
            }
        }
    }
}

TEST(QMBiquad, RateChangeRecomputesAndClearsBothStates)
{
    gam::Domain d(44100.0);
    QMBiquad biquad;
    biquad.domain(d);
    biquad.freq(1000.0);
    const double b0At44 = biquad.b0();
    // Fills the mono and the stereo state, so that the zeros below can only come from the rate
    // change.
    biquad.processMono(1.0f);
    biquad.processStereo({1.0f, 1.0f});
    d.spu(96000.0);
    EXPECT_NE(biquad.b0(), b0At44);
    EXPECT_EQ(biquad.w1, 0.0f);
    EXPECT_EQ(biquad.w1L, 0.0f);
    EXPECT_EQ(biquad.w2R, 0.0f);
}

// One-pole low-pass by the bilinear transform, coefficients given per sample.
TEST(QMFirstOrderFilter, RunsTheCoefficientsItIsGiven)
{
    for (double rate : rates)
    {
        QMFirstOrderFilter filter;
        EXPECT_EQ(filter.frequencySmoother.current, 440.0f);
        const double t = std::tan(pi * 2000.0 / rate);
        // At 44100 Hz t is about 0.1434, b 0.1255 and a1 -0.7491. The gain at 0 Hz is 2b / (1 +
        // a1) = 0.2509 / 0.2509 = 1, since b weights both the current and the previous input.
        const auto b = float(t / (1.0 + t));
        const auto a1 = float((t - 1.0) / (1.0 + t));
        for (double f : {200.0, 2000.0, 10000.0})
        {
            // Equals 1 at 2000 Hz: the corner comes from the coefficients passed in, although the
            // filter's own smoother started at 440 Hz.
            const double w = std::tan(pi * f / rate) / t;
            const double expected = filtertest::toDb(1.0 / std::sqrt(1.0 + w * w));
            const auto [left, right] = filtertest::stereoGainDb(
                [&](StereoFrame x) { return filter.processStereo(x, b, b, a1); }, rate, f);
            EXPECT_NEAR(left, expected, 0.01);
            EXPECT_NEAR(right, expected, 0.01);
            EXPECT_NEAR(gainDb([&](float x) { return filter.processMono(x, b, b, a1); }, rate, f), expected,
                        0.01);
        }
        filter.processStereo({1.0f, 1.0f}, b, b, a1);
        // Here reset empties both paths: the mono state was left by the gain measurements, the
        // stereo state by the call above.
        filter.reset();
        EXPECT_EQ(filter.processStereo({0.0f, 0.0f}, b, b, a1), (StereoFrame{0.0f, 0.0f}));
        EXPECT_EQ(filter.processMono(0.0f, b, b, a1), 0.0f);
    }
}

// Loud noise at the extremes of cutoff and Q, then silence: nothing
// non-finite or denormal comes out and the tails reach zero.
TEST(QMInterpolatedFilter, SilenceAfterLoudInputLeavesNoDenormals)
{
    for (double rate : {44100.0, 384000.0})
    {
        gam::Domain d(rate);
        // Type 3 peaks at a gain equal to Q. With the Q of 40 set below, a steady tone of level 4
        // at the cutoff would come out near 160, so the limit of 1e4 leaves room for resonance but
        // catches a runaway.
        QMInterpolatedFilter bq(3);
        QMInterpolatedFilter1P pole;
        QMInterpolatedSerialFilters serial;
        bq.setDomain(d);
        pole.setDomain(d);
        serial.setDomain(d);
        bq.biquad.res(40.0);
        std::mt19937 rng(4);
        std::uniform_real_distribution<float> noise(-4.0f, 4.0f);
        for (int i = 0; i < 20000; ++i)
        {
            if (i % 500 == 0)
            {
                // The first block aims at 20 kHz and the last, number 39, at 20 Hz. No reset
                // follows, so the cutoffs glide across the band under loud input.
                const float c = (i / 500) % 2 ? 20.0f : 20000.0f;
                bq.cutoffSmoother.setTarget(c);
                pole.cutoffSmoother.setTarget(c);
            }
            const float x = noise(rng);
            for (float y :
                 {bq.processMono(x), bq.processStereo({x, x}).right, pole.processMono(x),
                  pole.processStereo({x, x}).right, serial.processMono(x), serial.processStereo({x, x}).left})
                ASSERT_TRUE(filtertest::isClean(y) && std::fabs(y) < 1.0e4f);
        }
        // Left at 20 Hz and Q 40, the band-pass would ring with a time constant of 2Q / (2 pi 20),
        // about 0.64 s, and 2 s of silence could not bring it to 0. At 1 kHz and Q 0.7 it is about
        // 0.2 ms.
        bq.cutoffSmoother.setTarget(1000.0f);
        bq.biquad.res(0.7);
        float tail = 0.0f;
        for (int i = 0; i < int(rate * 2.0); ++i)
        {
            // Summed anew on each pass, so the final check demands an exact 0 from all six outputs
            // on the last sample.
            tail = 0.0f;
            for (float y : {bq.processMono(0.0f), bq.processStereo({0.0f, 0.0f}).right,
                            pole.processMono(0.0f), pole.processStereo({0.0f, 0.0f}).right,
                            serial.processMono(0.0f), serial.processStereo({0.0f, 0.0f}).left})
            {
                ASSERT_TRUE(filtertest::isClean(y)) << i;
                tail += std::fabs(y);
            }
        }
        EXPECT_EQ(tail, 0.0f);
    }
}

} // namespace
