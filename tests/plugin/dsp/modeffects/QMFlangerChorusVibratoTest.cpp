/*
 * Checks the delay times of a flanger, a chorus and a vibrato by feeding them a ramp, whose output
 * lags the input by exactly the delay. measure runs a stereo process function over that ramp and
 * keeps the lowest and highest delay of each channel. The tests bind a domain first, then set
 * oscillators and depth, and compare the extremes with seconds times the sample rate. Some checks
 * read the LFO state directly instead.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/modeffects/QMChorus.h"
#include "dsp/modeffects/QMFlanger.h"
#include "dsp/modeffects/QMVibrato.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{

constexpr double rate = 44100.0;

struct Range
{
    // The limits start inverted, beyond any delay measured here, so the first add sets both.
    double lo = 1e9, hi = -1e9;
    void add(double v)
    {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
};

// The delay in samples each channel applies, read off a ramp input (x[n] = n / 1000,
// which linear and cubic reads reproduce exactly), over `frames` frames after the
// lines filled.
struct DelayRanges
{
    Range left, right;
};

DelayRanges measure(const std::function<StereoFrame(StereoFrame)>& process, int frames)
{
    DelayRanges r;
    // The longest delay tested is 0.021 s, or 926 samples, so after 2000 no read reaches back
    // before the ramp. This also flushes the end of an earlier ramp when an effect is measured
    // twice.
    const int warm = 2000;
    for (int n = 0; n < warm + frames; ++n)
    {
        const float x = float(n) / 1000.0f;
        const StereoFrame y = process({x, x});
        if (n >= warm)
        {
            // A delay of D gives y = (n - D) / 1000, so n - 1000 y is D: at n = 3000 an output of
            // 2.5 means 500 samples.
            r.left.add(double(n) - double(y.left) * 1000.0);
            r.right.add(double(n) - double(y.right) * 1000.0);
        }
    }
    return r;
}

TEST(QMFlanger, SweepsFromTheDelayToDelayPlusDepth)
{
    gam::Domain d(rate);
    QMFlanger f;
    f.setDomain(d);
    f.leftOscillator.freq(2.0f);
    f.rightOscillator.freq(2.0f);
    // The effect's widest setting: 1 + 10 ms of delay, 10 ms of depth.
    f.delayTime.setTarget(0.011f);
    f.depth.setTarget(0.01f);
    f.reset();
    // One second at 2 Hz holds two full sweeps, so both ends are reached: 485.1 and 926.1 samples.
    const DelayRanges r = measure([&](StereoFrame x) { return f.processStereo(x); }, int(rate));
    EXPECT_NEAR(r.left.lo, 0.011 * rate, 0.5);
    EXPECT_NEAR(r.left.hi, 0.021 * rate, 0.5);
    EXPECT_NEAR(r.right.lo, 0.011 * rate, 0.5);
    EXPECT_NEAR(r.right.hi, 0.021 * rate, 0.5);
}

TEST(QMFlanger, DepthZeroIsAFixedDelayAndStereoPhaseOffsetsTheRightTriangle)
{
    gam::Domain d(rate);
    QMFlanger f;
    f.setDomain(d);
    f.delayTime.setTarget(0.005f);
    f.depth.setTarget(0.0f);
    f.reset();
    const DelayRanges r = measure([&](StereoFrame x) { return f.processStereo(x); }, 5000);
    EXPECT_NEAR(r.left.lo, 220.5, 0.01);
    EXPECT_NEAR(r.left.hi, 220.5, 0.01);

    f.depth.jumpTo(0.004f);
    f.setStereoPhase(0.5f);
    f.clear();
    for (int n = 0; n < 30000; ++n)
    {
        f.processStereo({});
        // Half a cycle apart, one triangle rises as the other falls, so the two sweeps add up to
        // the depth on each sample.
        ASSERT_NEAR(f.leftSweep + f.rightSweep, 0.004f, 1e-6f) << n;
    }
    // clear keeps the offset.
    f.clear();
    f.updateLfos();
    EXPECT_NEAR(f.leftSweep, 0.004f, 1e-6f);
    EXPECT_NEAR(f.rightSweep, 0.0f, 1e-6f);
}

TEST(QMChorus, SweepsAroundTwoPointOneMillisecondsInQuadrature)
{
    gam::Domain d(rate);
    QMChorus c;
    c.setDomain(d);
    // With both gains at zero the comb gives only its delayed signal; otherwise the ramp would not
    // read as a single delay.
    c.leftComb.ffd(0.0f);
    c.rightComb.ffd(0.0f);
    c.leftComb.fbk(0.0f);
    c.rightComb.fbk(0.0f);
    c.oscillator.freq(3.0f);
    // As the effect sets full depth: the smoother's target, one step, the amplitude.
    c.depth.setTarget(1.0f);
    c.reset();
    c.depth.getNextValue();
    c.oscillator.amp(c.depth.current * c.depthScale);
    const DelayRanges r = measure([&](StereoFrame x) { return c.processStereo(x); }, int(rate));
    // The bounds are 2.1 ms minus and plus a 2 ms amplitude.
    EXPECT_NEAR(r.left.lo, 0.0001 * rate, 0.05);
    EXPECT_NEAR(r.left.hi, 0.0041 * rate, 0.05);
    EXPECT_NEAR(r.right.lo, 0.0001 * rate, 0.05);
    EXPECT_NEAR(r.right.hi, 0.0041 * rate, 0.05);

    // Depth 0: both combs sit at 2.1 ms.
    c.oscillator.amp(0.0f);
    const DelayRanges still = measure([&](StereoFrame x) { return c.processStereo(x); }, 2000);
    EXPECT_NEAR(still.left.lo, 0.0021 * rate, 0.01);
    EXPECT_NEAR(still.right.hi, 0.0021 * rate, 0.01);
}

TEST(QMChorus, ThePhasorKeepsItsAmplitudeOverLongRuns)
{
    gam::Domain d(rate);
    QMChorus c;
    c.setDomain(d);
    c.oscillator.freq(7.3f);
    for (int n = 0; n < 4000000; ++n)
        c.updateLfo();
    // Four million steps are about 90 s; rounding may change the length by one part in 10000 at
    // most.
    EXPECT_NEAR(std::abs(c.oscillator.val), 0.002f, 0.002f * 1e-4f);
}

TEST(QMVibrato, BumpsFromATenthOfAMillisecondToDepthPlusThat)
{
    gam::Domain d(rate);
    QMVibrato v;
    v.setDomain(d);
    v.oscillator.freq(3.0f);
    v.depth.setTarget(0.005f); // the effect's deepest: 1 / 200 s
    v.reset();
    const DelayRanges r = measure([&](StereoFrame x) { return v.processStereo(x); }, int(rate));
    EXPECT_NEAR(r.left.lo, 0.0001 * rate, 0.01);
    EXPECT_NEAR(r.left.hi, 0.0051 * rate, 0.05);
    EXPECT_EQ(r.left.lo, r.right.lo);
    EXPECT_EQ(r.left.hi, r.right.hi);

    v.depth.jumpTo(0.0f);
    const DelayRanges still = measure([&](StereoFrame x) { return v.processStereo(x); }, 2000);
    EXPECT_NEAR(still.left.lo, 4.41, 0.01);
    EXPECT_NEAR(still.left.hi, 4.41, 0.01);
}

} // namespace
