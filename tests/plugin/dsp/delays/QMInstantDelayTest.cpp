/*
 * Checks that QMInstantDelay equals the plain windowed delay as long as no jitter is set, then
 * measures how jitter moves its taps. Tap positions are read straight from the lines and converted
 * to seconds by tapSeconds, so no audio has to be analysed. Fixed seeds make the jitter tests
 * repeatable.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/delays/QMInstantDelay.h"
#include "dsp/delays/QMWindowedDelay.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr double rate = 44100.0;

// A tap phase is a fraction of the ring in units of 2^32. Half of that range on a line of 441000
// samples at 44100 Hz is 5 s.
double tapSeconds(const QMWindowedDelay::Line& line, int tap)
{
    return double(line.tapPhase(tap)) / 4294967296.0 * double(line.size()) / line.spu();
}

TEST(QMInstantDelay, WithoutJitterItIsTheWindowedDelay)
{
    ScopedMasterRate master(rate);
    QMInstantDelay instant;
    QMWindowedDelay plain(10.0f, 2);
    instant.setDelayTimes(0.2f, 0.3f);
    plain.setDelayTimes(0.2f, 0.3f);
    for (int n = 0; n < 44100; ++n)
    {
        const StereoFrame x{std::sin(0.01f * float(n)), std::cos(0.013f * float(n))};
        // Exact equality, not closeness: both objects get the same stereo and mono calls in the
        // same order, so their states must match throughout.
        ASSERT_EQ(instant.processStereo(x), plain.processStereo(x)) << n;
        ASSERT_EQ(instant.processMono(x.left), plain.processMono(x.left)) << n;
    }
}

TEST(QMInstantDelay, FullJitterKeepsTapsWithinTwiceTheTime)
{
    ScopedMasterRate master(rate);
    QMInstantDelay instant;
    instant.seed(1, 2);
    instant.jitter = 1.0f;
    const float t = 0.05f;
    instant.setDelayTime(t);
    double lo = 1e9, hi = -1e9;
    int moves = 0;
    std::uint32_t last = 0;
    for (int n = 0; n < 10 * int(rate); ++n)
    {
        instant.processStereo({});
        for (const auto* line : {&instant.leftLine, &instant.rightLine})
            for (int tap = 0; tap < 2; ++tap)
            {
                const double s = tapSeconds(*line, tap);
                // Leaves out the first 0.11 s, while the taps still move from their starting
                // positions.
                if (n > 5000)
                {
                    lo = std::min(lo, s);
                    hi = std::max(hi, s);
                }
            }
        moves += instant.leftLine.tapPhase(0) != last;
        last = instant.leftLine.tapPhase(0);
    }
    // The taps must stay between 0.001 s and 2 x 0.05 = 0.1 s, yet spread to both sides of 0.05 s.
    // Ten seconds hold 200 delay periods, so more than 50 moves is a loose lower limit.
    EXPECT_GE(lo, 0.001 - 1e-6);
    EXPECT_LE(hi, 2.0 * t + 1e-6);
    EXPECT_LT(lo, 0.04);
    EXPECT_GT(hi, 0.06);
    EXPECT_GT(moves, 50);
}

TEST(QMInstantDelay, JitterIsRedrawnOncePerDelayPeriod)
{
    ScopedMasterRate master(rate);
    QMInstantDelay instant;
    instant.seed(3, 4);
    instant.setDelayTime(0.1f);
    int draws = 0;
    float last = instant.leftJitter;
    for (int n = 0; n < 44100 + 100; ++n)
    {
        instant.processStereo({});
        // Counts changes of the drawn value, about one per 0.1 s, so ten in a second; the extra
        // 100 samples explain the tolerance of one.
        draws += instant.leftJitter != last;
        last = instant.leftJitter;
    }
    EXPECT_NEAR(draws, 10, 1);
}

} // namespace
