#include "plugin/dsp/DspTestSupport.h"
#include "dsp/delays/QMTapeDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

constexpr double rate = 44100.0;

TEST(QMTapeDelay, SettledDelayEchoesAfterExactSamples)
{
    struct Case
    {
        float seconds;
        int arrival;
        float weight;
    };
    // The read comes before the write; below 0.001 s the head stops at 0.001 s (44.1 samples).
    const Case cases[] = {{0.25f, 11025, 1.0f}, {0.1f, 4410, 1.0f}, {1.0f, 44100, 1.0f}, {0.0001f, 44, 0.9f}};
    for (const Case& c : cases)
    {
        ScopedMasterRate master(rate);
        QMTapeDelay tape;
        tape.seed(5);
        // The loop filters band-limit the input as well; fade them out to see the line.
        tape.loopFilters.lowPass.enableFader.switchTo(0.0f);
        tape.loopFilters.highPass.enableFader.switchTo(0.0f);
        tape.loopFilters.reset();
        tape.leftDelay.setTarget(c.seconds);
        tape.rightDelay.setTarget(c.seconds);
        tape.reset();
        std::vector<float> out;
        for (int n = 0; n < c.arrival + 100; ++n)
            out.push_back(tape.processStereo({n == 0 ? 1.0f : 0.0f, 0.0f}).left);
        // The head settles to within a float step of its target, a trace of a sample.
        for (int n = 0; n < c.arrival; ++n)
            ASSERT_NEAR(out[size_t(n)], 0.0f, 1e-3f) << c.seconds << " at " << n;
        EXPECT_NEAR(out[size_t(c.arrival)], c.weight, 1e-3f) << c.seconds;
    }
}

// Zero crossings per second over [from, to) samples.
double crossingRate(const std::vector<float>& y, int from, int to)
{
    int crossings = 0;
    for (int n = from + 1; n < to; ++n)
        crossings += (y[size_t(n - 1)] < 0.0f) != (y[size_t(n)] < 0.0f);
    return crossings / 2.0 / ((to - from) / rate);
}

TEST(QMTapeDelay, LongerDelayGlidesThePitchDown)
{
    ScopedMasterRate master(rate);
    QMTapeDelay tape;
    tape.loopFilters.reset();
    tape.leftDelay.setTarget(0.25f);
    tape.reset();
    std::vector<float> out;
    const int change = 2 * int(rate);
    for (int n = 0; n < change + 3 * int(rate); ++n)
    {
        if (n == change)
            tape.leftDelay.setTarget(0.5f);
        out.push_back(tape.processMono(0.5f * float(std::sin(2.0 * M_PI * 1000.0 * n / rate))));
    }
    EXPECT_NEAR(crossingRate(out, change - int(rate), change), 1000.0, 2.0);
    // The head slows while it moves back: a lower pitch, reached continuously.
    const double gliding = crossingRate(out, change + int(0.15 * rate), change + int(0.25 * rate));
    EXPECT_LT(gliding, 950.0);
    EXPECT_GT(gliding, 500.0);
    float largestStep = 0.0f;
    for (int n = change; n < change + int(rate); ++n)
        largestStep = std::max(largestStep, std::fabs(out[size_t(n)] - out[size_t(n - 1)]));
    // Continuous: no step beyond what a 1 kHz sine played up to four times faster makes.
    EXPECT_LT(largestStep, 0.5f * 2.0f * float(M_PI) * 4000.0f / float(rate));
    EXPECT_NEAR(crossingRate(out, change + 2 * int(rate), change + 3 * int(rate)), 1000.0, 2.0);
}

TEST(QMTapeDelay, WowLengthensTheDelayByItsSquare)
{
    struct Case
    {
        float wow;
        double mean;
    };
    const Case cases[] = {{0.0f, 0.0}, {0.5f, 0.104 * 0.25}, {1.0f, 0.104}};
    for (const Case& c : cases)
    {
        ScopedMasterRate master(rate);
        QMTapeDelay tape;
        tape.seed(11);
        tape.wow.setTarget(c.wow);
        tape.reset();
        for (int n = 0; n < int(rate); ++n)
            tape.nextWowFlutter();
        double sum = 0.0, lo = 1e9, hi = -1e9;
        const int count = 10 * int(rate);
        for (int n = 0; n < count; ++n)
        {
            const double w = tape.nextWowFlutter();
            sum += w;
            lo = std::min(lo, w);
            hi = std::max(hi, w);
        }
        EXPECT_NEAR(sum / count, c.mean, 0.1 * c.mean + 1e-9) << c.wow;
        EXPECT_GE(lo, 0.0) << c.wow;
        if (c.wow > 0.0f)
        {
            EXPECT_GT(hi - lo, 0.01 * c.mean) << c.wow; // it wanders
        }
    }
}

TEST(QMTapeDelay, HeadsStartAtZeroAndGlideUnlessReset)
{
    ScopedMasterRate master(rate);
    QMTapeDelay tape;
    tape.leftDelay.setTarget(0.3f);
    tape.rightDelay.setTarget(0.0f);
    tape.processStereo({});
    EXPECT_LT(tape.leftHead.current, 0.5f);
    EXPECT_GT(tape.leftHead.current, 0.0f);
    tape.reset();
    EXPECT_FLOAT_EQ(tape.leftDelay.current, 0.3f);
    EXPECT_FLOAT_EQ(tape.leftHead.current, 0.3f);
    EXPECT_FLOAT_EQ(tape.rightHead.current, 0.001f);
}

TEST(QMTapeDelay, ClearEmptiesTheLines)
{
    ScopedMasterRate master(rate);
    QMTapeDelay tape;
    tape.leftDelay.setTarget(0.01f);
    tape.rightDelay.setTarget(0.01f);
    tape.reset();
    for (int n = 0; n < 2000; ++n)
        tape.processStereo({0.5f, 0.5f});
    tape.clear();
    tape.clearFeedback();
    for (int n = 0; n < 2000; ++n)
        ASSERT_EQ(tape.processStereo({}), (StereoFrame{})) << n;
}

// A clear zeroes nothing at once; every read after it must still give what zeroed lines give, wherever the
// heads wander: short and long delays, the longest the ring holds, a second clear before the ring is
// rewritten, stereo and mono.
TEST(QMTapeDelay, AClearReadsAsZeroedLinesWhileTheHeadsSweep)
{
    for (const bool mono : {false, true})
    {
        SCOPED_TRACE(mono ? "mono" : "stereo");
        ScopedMasterRate master(rate);
        QMTapeDelay cleared, zeroed;
        for (auto* tape : {&cleared, &zeroed})
        {
            tape->seed(9);
            tape->wow.setTarget(0.6f);
            tape->setFeedback(0.7f);
            tape->setCrossFeedback(0.2f);
        }
        const int ring = int(cleared.leftLine.size());
        // Seconds after which each delay target starts, and the targets (left, right).
        const struct
        {
            double at;
            float left, right;
        } moves[] = {{0.0, 0.3f, 0.45f},  {1.5, 9.9f, 0.01f}, {2.0, 10.0f, 10.0f},
                     {5.0, 0.002f, 4.0f}, {8.0, 6.5f, 0.2f},  {13.0, 0.5f, 9.0f}};
        const double clears[] = {1.0, 3.0, 3.1};
        for (int n = 0; n < ring + int(4.0 * rate); ++n)
        {
            const double t = n / rate;
            for (const auto& m : moves)
                if (n == int(m.at * rate))
                    for (auto* tape : {&cleared, &zeroed})
                    {
                        tape->leftDelay.setTarget(m.left);
                        tape->rightDelay.setTarget(m.right);
                    }
            for (const double c : clears)
                if (n == int(c * rate))
                {
                    cleared.clear();
                    zeroed.leftLine.zero();
                    zeroed.rightLine.zero();
                }
            const float x = std::sin(0.05f * float(n)) * (n % 7 == 0 ? 1.0f : 0.3f);
            if (mono)
                ASSERT_EQ(cleared.processMono(x), zeroed.processMono(x)) << t << " s";
            else
                ASSERT_EQ(cleared.processStereo({x, -x}), zeroed.processStereo({x, -x})) << t << " s";
        }
    }
}

} // namespace
