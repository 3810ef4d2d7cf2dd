#include "plugin/dsp/DspTestSupport.h"
#include "dsp/dynamics/QMAutoCompressor.h"
#include "dsp/dynamics/QMCompressor.h"
#include "dsp/dynamics/QMCompressorWithFilter.h"
#include "dsp/dynamics/QMLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr double rate = 44100.0;

float fromDb(double dB)
{
    return float(std::pow(10.0, dB / 20.0));
}

double toDb(double v)
{
    return 20.0 * std::log10(std::fabs(v));
}

TEST(QMCompressor, SettledGainFollowsThresholdRatioAndKnee)
{
    struct Case
    {
        double threshold, ratio, knee, levelDb, inGain, outGain, expectedDb;
    };
    const Case cases[] = {
        {-20.0, 4.0, 0.0, -12.0, 1.0, 1.0, -6.0},     // 8 dB over at 4:1
        {-20.0, 4.0, 0.0, -30.0, 1.0, 1.0, 0.0},      // below the threshold
        {-20.0, 2.0, 0.0, 0.0, 1.0, 1.0, -10.0},      // 20 dB over at 2:1
        {-20.0, 1000.0, 0.0, 0.0, 1.0, 1.0, -19.98},  // nearly a limiter
        {-20.0, 0.5, 0.0, 0.0, 1.0, 1.0, 0.0},        // ratios below 1 count as 1
        {-20.0, 4.0, 6.0, -20.0, 1.0, 1.0, -0.5625},  // middle of the knee: 3^2 (1/4 - 1) / 12
        {-20.0, 4.0, 6.0, -10.0, 1.0, 1.0, -7.5},     // above the knee: the straight rule
        {-20.0, 4.0, 6.0, -24.0, 1.0, 1.0, 0.0},      // below the knee
        {-20.0, 4.0, 0.0, -18.0, 2.0, 1.0, -6.01545}, // input gain raises the detector too
        {-20.0, 4.0, 0.0, -30.0, 1.0, 0.5, 0.0},      // output gain outside the reduction
    };
    for (const Case& c : cases)
    {
        gam::Domain d(rate);
        QMCompressor comp(0.001, 0.01);
        comp.setDomain(d);
        comp.setThreshold(c.threshold);
        comp.setRatio(c.ratio);
        comp.setKnee(c.knee);
        comp.inputGain.jumpTo(float(c.inGain));
        comp.outputGain.jumpTo(float(c.outGain));
        const float x = fromDb(c.levelDb);
        StereoFrame out;
        for (int n = 0; n < int(rate); ++n)
            out = comp.processStereo({x, -x}, {x, -x});
        const double expectedGain = c.inGain * c.outGain * std::pow(10.0, c.expectedDb / 20.0);
        EXPECT_NEAR(comp.gainReduction.current, c.expectedDb, 2e-3) << c.levelDb << " dB at " << c.ratio;
        EXPECT_NEAR(toDb(out.left / x), toDb(expectedGain), 2e-3) << c.levelDb << " dB at " << c.ratio;
        EXPECT_EQ(out.right, -out.left);
        EXPECT_NEAR(toDb(comp.processMono(x, x) / x), toDb(expectedGain), 2e-3);
    }
}

TEST(QMCompressor, AttackReachesItsReductionWithinTheAttackTime)
{
    gam::Domain d(rate);
    QMCompressor comp(0.01, 0.5);
    comp.setDomain(d);
    comp.getLevelMeter().peakMode = true; // the level jumps, so only the attack shapes the change
    comp.setThreshold(-20.0);
    comp.setRatio(5.0);
    const int attackSamples = int(0.01 * rate);
    std::vector<float> reduction;
    for (int n = 0; n <= attackSamples; ++n)
    {
        comp.processMono(0.0f, 1.0f);
        reduction.push_back(comp.gainReduction.current);
    }
    // Target -16 dB; 99 % of it after the attack time, well short of that halfway.
    EXPECT_NEAR(reduction.back(), -16.0f * 0.99f, 0.02f);
    EXPECT_GT(reduction[size_t(attackSamples / 2)], -16.0f * 0.95f);
}

// The sample at which an impulse leaves each path.
struct Arrivals
{
    int wet = -1, dry = -1;
};

template <class Core> Arrivals impulseArrivals(Core& core, int length)
{
    Arrivals a;
    for (int n = 0; n < length; ++n)
    {
        const float x = n == 0 ? 1.0f : 0.0f;
        if (core.processStereo({x, x}, StereoFrame{}).left > 0.5f && a.wet < 0)
            a.wet = n;
        if (core.delayDryStereo({x, x}).right > 0.5f && a.dry < 0)
            a.dry = n;
    }
    return a;
}

TEST(QMCompressor, ReportedLatencyIsTheAppliedLookahead)
{
    struct Case
    {
        double seconds;
        bool wholeSamples;
        double rate;
        int samples;
    };
    const Case cases[] = {
        {0.0, true, 44100.0, 0},    {0.006, true, 44100.0, 265}, {0.006, true, 48000.0, 288},
        {0.1, true, 44100.0, 4410}, {0.2, true, 48000.0, 9600},  {0.35, true, 44100.0, 8820},
        {-0.01, true, 44100.0, 0},  {0.001, false, 48000.0, 48}, {0.0031, true, 96000.0, 298},
    };
    for (const Case& c : cases)
    {
        gam::Domain d(c.rate);
        QMCompressor comp(0.01, 0.1);
        comp.setDomain(d);
        comp.setLookahead(c.seconds, c.wholeSamples);
        comp.reset();
        EXPECT_EQ(comp.getLatencySamples(), c.samples) << c.seconds << " at " << c.rate;
        const Arrivals a = impulseArrivals(comp, c.samples + 10);
        EXPECT_EQ(a.wet, c.samples) << c.seconds << " at " << c.rate;
        EXPECT_EQ(a.dry, c.samples) << c.seconds << " at " << c.rate;
    }
}

TEST(QMLimiter, NeverReportsLatencyItDoesNotApply)
{
    for (double seconds : {0.0, 0.006, 0.1, 0.2})
    {
        gam::Domain d(rate);
        QMLimiter limiter(0.00002, 0.5);
        limiter.setDomain(d);
        limiter.setLookahead(seconds, true);
        limiter.reset();
        EXPECT_EQ(limiter.getLatencySamples(), 0) << seconds;
        const Arrivals a = impulseArrivals(limiter, 100);
        EXPECT_EQ(a.wet, 0) << seconds;
        EXPECT_EQ(a.dry, 0) << seconds;
    }
}

TEST(QMLimiter, HoldsPeaksAtTheCeiling)
{
    struct Case
    {
        double threshold, inputDb;
    };
    const Case cases[] = {{-1.0, 0.0}, {-1.0, 6.0}, {-1.0, 24.0}, {-6.0, 12.0}, {-24.0, 0.0}, {-1.0, -10.0}};
    for (const Case& c : cases)
    {
        gam::Domain d(rate);
        QMLimiter limiter(0.00002, 0.5);
        limiter.setDomain(d);
        limiter.setThreshold(c.threshold);
        const float amplitude = fromDb(c.inputDb);
        float peak = 0.0f;
        float inputPeak = 0.0f;
        for (int n = 0; n < int(rate); ++n)
        {
            const float x = amplitude * float(std::sin(2.0 * M_PI * 997.0 * n / rate));
            const StereoFrame out = limiter.processStereo({x, 0.5f * x}, {x, 0.5f * x});
            if (n > int(rate) / 10)
            {
                peak = std::max(peak, std::fabs(out.left));
                inputPeak = std::max(inputPeak, std::fabs(x));
            }
        }
        // A peak over the ceiling is squeezed to the ceiling plus 1/3000 of the excess.
        const double inputPeakDb = toDb(inputPeak);
        const double expected =
            inputPeakDb > c.threshold ? c.threshold + (inputPeakDb - c.threshold) / 3000.0 : inputPeakDb;
        EXPECT_NEAR(toDb(peak), expected, 0.05) << c.inputDb << " dB into " << c.threshold;
    }
}

TEST(QMCompressorWithFilter, SidechainFilterShapesTheDetectorOnly)
{
    struct Case
    {
        float detectorHz, rightHz, cutoff, position; // the right channel of the detector in opposite phase
        bool reduced;                                // deep reduction, as without a filter
    };
    const Case cases[] = {
        {50.0f, 50.0f, 200.0f, 0.5005f, true},    // both filters off
        {50.0f, 50.0f, 200.0f, 0.75f, false},     // high-pass at 200 Hz removes a 50 Hz detector
        {2000.0f, 2000.0f, 200.0f, 0.75f, true},  // and keeps a 2 kHz one
        {5000.0f, 5000.0f, 300.0f, 0.25f, false}, // low-pass at 300 Hz removes a 5 kHz detector
        {100.0f, 100.0f, 300.0f, 0.25f, true},    // and keeps a 100 Hz one
        {50.0f, 2000.0f, 200.0f, 0.75f, true},    // each channel filtered: the right one's 2 kHz is heard
        {2000.0f, 50.0f, 200.0f, 0.75f, true},    // and the left one's
        {5000.0f, 100.0f, 300.0f, 0.25f, true},
    };
    for (const Case& c : cases)
    {
        gam::Domain d(rate);
        QMCompressorWithFilter comp(0.001, 0.05);
        comp.setDomain(d);
        comp.setThreshold(-30.0);
        comp.setRatio(10.0);
        comp.getLevelMeter().peakMode = true;
        comp.setSidechainFilter(c.cutoff, c.position);
        comp.reset();
        float deepest = 0.0f;
        for (int n = 0; n < int(rate); ++n)
        {
            const float det = float(std::sin(2.0 * M_PI * c.detectorHz * n / rate));
            const float right = -float(std::sin(2.0 * M_PI * c.rightHz * n / rate));
            const StereoFrame out = comp.processStereo({0.25f, 0.25f}, {det, right});
            ASSERT_TRUE(isCleanSample(out.left));
            if (n > int(rate) / 2)
                deepest = std::min(deepest, comp.gainReduction.current);
        }
        // Full-scale detector: 30 dB over at 10:1 gives -27 dB.
        if (c.reduced)
            EXPECT_LT(deepest, -25.0f) << c.detectorHz << " Hz, position " << c.position;
        else
            EXPECT_GT(deepest, -12.0f) << c.detectorHz << " Hz, position " << c.position;
    }
}

TEST(QMAutoCompressor, FollowerAdvancesFourTimesPerSample)
{
    gam::Domain d(rate);
    QMAutoCompressor comp(0.02, 0.02);
    comp.setDomain(d);
    comp.setPeakDetection(false);
    comp.setThreshold(-40.0);
    comp.setSidechainFilter(1000.0f, 0.5f);
    comp.reset();
    const float level = 0.3f;
    for (int n = 0; n < int(rate); ++n)
        comp.processMono(level, level);
    // Four steps of a 4 s pole per sample: 99 % of the way in 1 s.
    EXPECT_NEAR(comp.levelFollower.current, 0.99f * level, 5e-4f);

    for (int n = 0; n < 4 * int(rate); ++n)
        comp.processMono(level, level);
    // The effective threshold sits 15 % of the way from the programme level to -40 dB.
    const double programme = toDb(level);
    comp.autoThreshold = false;
    EXPECT_EQ(comp.getThreshold(), -40.0);
    comp.autoThreshold = true;
    // A 4 s float smoother stops a few parts in 10^4 short of its target.
    EXPECT_NEAR(comp.getThreshold(), programme - 0.15 * (programme + 40.0), 0.03);
}

TEST(QMAutoCompressor, PeakDetectionRisesInOneSecondAndFallsInFour)
{
    gam::Domain d(rate);
    QMAutoCompressor comp(0.02, 0.02);
    comp.setDomain(d);
    comp.setPeakDetection(true);
    EXPECT_TRUE(comp.getLevelMeter().peakMode);
    EXPECT_NEAR(comp.followerUpCoefficient, std::exp(std::log(0.01) / rate), 1e-12);
    EXPECT_NEAR(comp.followerDownCoefficient, std::exp(std::log(0.01) / (4.0 * rate)), 1e-12);
    comp.setPeakDetection(false);
    EXPECT_EQ(comp.followerUpCoefficient, comp.followerDownCoefficient);

    // A rate change after the setting keeps the follower's times in seconds.
    comp.setPeakDetection(true);
    d.spu(2.0 * rate);
    EXPECT_NEAR(comp.followerUpCoefficient, std::exp(std::log(0.01) / (2.0 * rate)), 1e-12);
}

} // namespace
