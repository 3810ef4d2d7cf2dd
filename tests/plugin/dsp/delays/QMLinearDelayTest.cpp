/*
 * Checks the timing, interpolation, smoothing and resizing of the linear delay line, and then the
 * modulated line against it. Delays are given in seconds and turned into samples with the master
 * rate, so a test sets the rate before it builds a line. Impulses locate whole-sample delays,
 * while ramps let an output value tell which input it came from. The comb path delays by one
 * sample more than process(), and the expected numbers below allow for that.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/delays/QMLinearDelay.h"
#include "dsp/modeffects/QMModulatingDelay.h"
#include "lib/gam/GamTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Index of the first output sample that carries an impulse fed at index 0.
template <class Process> int impulseArrival(Process&& process, int maxSamples)
{
    // The threshold of 0.5 ignores interpolation residue from delays that are not exact in float.
    // Returns -1 if nothing arrives within maxSamples.
    for (int n = 0; n < maxSamples; ++n)
        if (std::fabs(process(n == 0 ? 1.0f : 0.0f)) > 0.5f)
            return n;
    return -1;
}

TEST(QMLinearDelay, ProcessDelaysByExactSamples)
{
    struct Case
    {
        double samples;
        int arrival;
    };
    const Case cases[] = {{0.0, 0}, {1.0, 1}, {10.0, 10}, {441.0, 441}, {4410.0, 4410}};
    for (double rate : testRates)
        for (const Case& c : cases)
        {
            ScopedMasterRate master(rate);
            // Dividing by the rate keeps the delay at the same number of samples for each tested
            // rate. A delay of 0 arrives at index 0, so process() writes before it reads.
            QMLinearDelay line(float(c.samples / rate), 1.0f);
            EXPECT_EQ(impulseArrival([&](float x) { return line.process(x); }, 10000), c.arrival)
                << c.samples << " samples at " << rate;
        }
}

TEST(QMLinearDelay, FractionalDelayAveragesNeighbours)
{
    ScopedMasterRate master(44100.0);
    QMLinearDelay line(float(1.5 / 44100.0), 1.0f);
    const float in[] = {3.0f, 5.0f, 11.0f, 17.0f};
    float last = 0.0f;
    for (float x : in)
        last = line.process(x);
    // 1.5 samples back from 17: the mean of 11 and 5.
    EXPECT_NEAR(last, 8.0f, 1e-4f);
}

TEST(QMLinearDelay, CombWithoutGainsIsADelayOfOneMoreSample)
{
    ScopedMasterRate master(44100.0);
    for (int d : {1, 7, 100})
    {
        QMLinearDelay line(float(d / 44100.0), 1.0f);
        float ff = 0.0f, fb = 0.0f;
        // A delay of 7 samples arrives at index 8 here, against 7 through process().
        EXPECT_EQ(impulseArrival([&](float x) { return line.processComb(x, ff, fb); }, 1000), d + 1);
    }
}

TEST(QMLinearDelay, CombAsAllPassHasUnitMagnitude)
{
    ScopedMasterRate master(44100.0);
    QMLinearDelay line(float(37 / 44100.0), 1.0f);
    // Opposite gains give (-0.6 + z^-N) / (1 - 0.6 z^-N), whose magnitude is 1 at any frequency;
    // at zero frequency it is 0.4 / 0.4.
    float ff = -0.6f, fb = 0.6f;
    auto process = [&](float x)
    {
        return line.processComb(x, ff, fb);
    };
    for (double f : {50.0, 440.0, 1234.0, 9000.0})
        EXPECT_NEAR(std::abs(gamtest::response(process, f, 44100.0)), 1.0, 1e-3) << f;
}

TEST(QMLinearDelay, WholeSampleDelayRoundsTheTarget)
{
    ScopedMasterRate master(44100.0);
    QMLinearDelay line(0.0f, 1.0f);
    line.setDelay(0.0101f, true);
    // 0.0101 s is 445.41 samples at 44.1 kHz, which rounds to 445.
    EXPECT_FLOAT_EQ(line.delaySmoother.target, float(445.0 / 44100.0));
    line.setDelay(0.0101f, false);
    EXPECT_FLOAT_EQ(line.delaySmoother.target, 0.0101f);
}

TEST(QMLinearDelay, DelayTargetGlidesLinearlyOverThreeTenthsOfASecond)
{
    ScopedMasterRate master(44100.0);
    QMLinearDelay line(0.0f, 1.0f);
    // The ramp length follows the first rate notification, as at prepare time.
    gam::Domain::master().spu(44100.0);
    line.setDelay(0.1f);
    // 13230 steps in all. A linear ramp is exactly half way, at 0.05 s, after 6615 of them; an
    // exponential one would be further along.
    const int steps = int(0.3f * 44100.0f);
    for (int n = 0; n < steps / 2; ++n)
        line.process(0.0f);
    EXPECT_NEAR(line.delaySmoother.current, 0.05f, 1e-5f);
    for (int n = steps / 2; n < steps; ++n)
        line.process(0.0f);
    EXPECT_FLOAT_EQ(line.delaySmoother.current, 0.1f);
}

TEST(QMLinearDelay, LineBuiltBeforeTheRateIsKnownStaysUsable)
{
    // The master domain runs at 1 Hz until a rate is set: int(0.5 x 1) would be 0.
    ScopedMasterRate master(1.0);
    QMLinearDelay line(0.25f, 0.5f);
    // Two samples is the least the line accepts, enough for interpolation to have a neighbour to
    // read.
    EXPECT_EQ(line.getSize(), 2);
    float in = 1.0f, ff = 0.0f, fb = 0.5f;
    for (int n = 0; n < 100; ++n)
    {
        EXPECT_TRUE(std::isfinite(line.process(1.0f)));
        EXPECT_TRUE(std::isfinite(line.processComb(in, ff, fb)));
        // A position far past the two-sample ring must still wrap to a valid index.
        EXPECT_TRUE(std::isfinite(line.read(123.0f)));
    }
    line.resize(0.0f);
    EXPECT_EQ(line.getSize(), 2);

    gam::Domain::master().spu(48000.0);
    // The rate notification goes by the length given at construction, 0.5 s x 48000, and not by
    // the resize to zero just before.
    EXPECT_EQ(line.getSize(), 24000);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(line.readCurrent(), 0.0f);
}

TEST(QMLinearDelay, RateChangeResizesAndZeroes)
{
    ScopedMasterRate master(44100.0);
    QMLinearDelay line(0.001f, 0.5f);
    // 0.5 s at 44.1 kHz. The 30000 writes that follow wrap the ring once and fill it with ones, so
    // anything left over after the resize would be seen.
    EXPECT_EQ(line.getSize(), 22050);
    for (int n = 0; n < 30000; ++n)
        line.process(1.0f);
    gam::Domain::master().spu(96000.0);
    EXPECT_EQ(line.getSize(), 48000);
    EXPECT_LT(line.getWriteIndex(), 48000);
    EXPECT_EQ(line.read(0.25f), 0.0f);
}

TEST(QMLinearDelay, DelayPastTheBufferWrapsOntoNewerSamples)
{
    ScopedMasterRate master(100.0);
    QMLinearDelay line(0.0f, 0.1f); // ten samples
    for (int n = 0; n < 10; ++n)
        line.write(float(n));
    // 13 samples back in a ring of 10 is 3 samples back.
    EXPECT_NEAR(line.read(0.13f), 6.0f, 1e-4f);
    // The newest value, 9, lies at distance 0, so three samples back is 6.
    EXPECT_NEAR(line.read(0.03f), 6.0f, 1e-4f);
}

TEST(QMModulatingDelay, ZeroDepthMatchesTheLinearComb)
{
    ScopedMasterRate master(44100.0);
    QMLinearDelay plain(0.003f, 0.1f);
    QMModulatingDelay modulated(0.003f, 0.1f);
    // With no depth the modulation rate has no effect, so the two combs have to agree sample by
    // sample.
    modulated.update(3.0f, 0.0f);
    float ff = -0.5f, fb = 0.5f;
    for (int n = 0; n < 2000; ++n)
    {
        float x = std::sin(0.05f * float(n));
        float y = x;
        EXPECT_FLOAT_EQ(plain.processComb(x, ff, fb), modulated.processComb(y, ff, fb));
    }
}

TEST(QMModulatingDelay, ReadPositionSwingsByTheDepth)
{
    ScopedMasterRate master(44100.0);
    // The comb path adds one sample to these 200, hence the centre of 201 in the checks below.
    QMModulatingDelay line(float(200 / 44100.0), 0.1f);
    // Ten cycles fit in the one second of input, so both ends of the swing are reached many times
    // after the first 1000 samples.
    line.update(10.0f, 25.0f);
    float ff = 0.0f, fb = 0.0f;
    double lo = 1e9, hi = -1e9;
    for (int n = 0; n < 44100; ++n)
    {
        float x = float(n);
        const float y = line.processComb(x, ff, fb);
        if (n > 1000)
        {
            // Input n - delay, so the lag is the delay in samples.
            lo = std::min(lo, double(n) - y);
            hi = std::max(hi, double(n) - y);
        }
    }
    // The lag therefore runs from 176 to 226 samples; the half sample of tolerance covers
    // interpolation and rounding.
    EXPECT_NEAR(lo, 201.0 - 25.0, 0.5);
    EXPECT_NEAR(hi, 201.0 + 25.0, 0.5);
}

} // namespace
