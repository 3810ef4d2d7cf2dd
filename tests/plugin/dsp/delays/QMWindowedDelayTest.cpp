#include "plugin/dsp/DspTestSupport.h"
#include "dsp/delays/QMWindowedDelay.h"
#include "dsp/delays/QMWindowedMultitapDelay.h"
#include "dsp/delays/QMWindowedReverseDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

constexpr double rate = 44100.0;

// The loop filters band-limit the input as well as the feedback; the delay
// facts are easier to read with them faded out.
void bypassLoopFilters(QMFilteredFeedbackEffect& fx)
{
    fx.loopFilters.lowPass.enableFader.switchTo(0.0f);
    fx.loopFilters.highPass.enableFader.switchTo(0.0f);
    fx.loopFilters.reset();
}

// Seconds of a tap's phase offset on a line.
double tapSeconds(const QMWindowedDelay::Line& line, int tap)
{
    return double(line.tapPhase(tap)) / 4294967296.0 * double(line.size()) / line.spu();
}

TEST(QMWindowedInterpolator, WindowsAreHalfACycleApartWithTheirOwnPi)
{
    ScopedMasterRate master(rate);
    QMWindowedInterpolator r;
    r.setDomain(gam::Domain::master());
    int wraps1 = 0, wraps2 = 0, first1 = -1, first2 = -1;
    for (int n = 0; n < 44200; ++n)
    {
        if (r.stepWindow1() && ++wraps1 == 1)
            first1 = n;
        if (r.stepWindow2() && ++wraps2 == 1)
            first2 = n;
    }
    // 10 Hz: window 2 first wraps after half a cycle, window 1 after a whole one.
    EXPECT_EQ(wraps1, 10);
    EXPECT_EQ(wraps2, 10);
    EXPECT_NEAR(first2, 2205, 1);
    EXPECT_NEAR(first1, 4410, 1);
    // 22/7 instead of pi: a window at half a cycle is not quite 1, and the two
    // squared windows do not sum to exactly 1.
    EXPECT_NEAR(QMWindowedInterpolator::windowFor(1u << 31), std::sin(3.142857f * 0.5f), 1e-7);
    EXPECT_NE(QMWindowedInterpolator::windowFor(1u << 31), 1.0);
    EXPECT_FLOAT_EQ(r.mixTaps(2.0f, 3.0f), float(r.window1 * r.window1 * 2.0 + r.window2 * r.window2 * 3.0));
}

TEST(QMWindowedDelay, ImpulseArrivesOneSampleBeforeTheTap)
{
    struct Case
    {
        float seconds;
        int arrival;
    };
    // Reads follow the write, so a tap of D samples returns the input D - 1 samples later.
    const Case cases[] = {{0.25f, 11024}, {0.1f, 4409}, {1.0f, 44099}};
    for (const Case& c : cases)
    {
        ScopedMasterRate master(rate);
        QMWindowedDelay delay(10.0f, 2);
        bypassLoopFilters(delay);
        delay.setDelayTime(c.seconds);
        const int start = 5000; // both windows have anchored their taps
        int arrival = -1;
        float weight = 0.0f;
        for (int n = 0; n < start + c.arrival + 10; ++n)
        {
            delay.processStereo({n == start ? 1.0f : 0.0f, 0.0f});
            if (arrival < 0 && std::fabs(delay.feedbackFrame.left) > 0.5f)
            {
                arrival = n - start;
                weight = delay.feedbackFrame.left;
            }
        }
        EXPECT_EQ(arrival, c.arrival) << c.seconds;
        EXPECT_NEAR(weight, 1.0f, 1e-2f) << c.seconds;
        EXPECT_EQ(delay.feedbackFrame.right, 0.0f);
    }
}

TEST(QMWindowedDelay, TimeChangeCrossFadesBetweenTheTwoEchoesOnly)
{
    ScopedMasterRate master(rate);
    QMWindowedDelay delay(10.0f, 2);
    bypassLoopFilters(delay);
    delay.setDelayTime(0.25f);
    std::minstd_rand gen(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> in;
    const int oldLag = 11024, newLag = 22049, change = 30000;
    for (int n = 0; n < change + 8820; ++n)
    {
        if (n == change)
            delay.setDelayTime(0.5f);
        in.push_back(noise(gen));
        delay.processStereo({in.back(), 0.0f});
        if (n < change)
            continue;
        // Every output is the two windows over the old and/or the new echo: never a read in between.
        const double w1 = delay.reader.window1 * delay.reader.window1;
        const double w2 = delay.reader.window2 * delay.reader.window2;
        const float y = delay.feedbackFrame.left;
        bool matched = false;
        for (int a : {oldLag, newLag})
            for (int b : {oldLag, newLag})
                matched = matched || std::fabs(w1 * in[size_t(n - a)] + w2 * in[size_t(n - b)] - y) < 1e-4;
        ASSERT_TRUE(matched) << "sample " << n;
    }
    // Within 0.1 s both taps sit on the new time.
    EXPECT_NEAR(tapSeconds(delay.leftLine, 0), 0.5, 1e-6);
    EXPECT_NEAR(tapSeconds(delay.leftLine, 1), 0.5, 1e-6);
}

TEST(QMWindowedDelay, ClearKeepsTheFeedbackFrame)
{
    ScopedMasterRate master(rate);
    QMWindowedDelay delay(1.0f, 2);
    delay.setDelayTime(0.01f);
    for (int n = 0; n < 10000; ++n)
        delay.processStereo({0.5f, 0.5f});
    const StereoFrame frame = delay.feedbackFrame;
    delay.clear();
    EXPECT_EQ(delay.feedbackFrame, frame);
    EXPECT_EQ(delay.leftLine.readTap(0), 0.0f);
}

struct MultitapCase
{
    float space, amps;
    std::vector<float> times, gains;
};

TEST(QMWindowedMultitapDelay, TapTimesAndGains)
{
    const MultitapCase cases[] = {
        {1.0f, 1.0f, {0.001f, 0.101f, 0.201f, 0.301f}, {1.0f, 1.0f, 1.0f, 1.0f}},
        {1.0f, 0.5f, {0.001f, 0.101f, 0.201f, 0.301f}, {1.0f, 0.5f, 0.25f, 0.125f}},
        {1.0f, 2.0f, {0.001f, 0.101f, 0.201f, 0.301f}, {0.125f, 0.25f, 0.5f, 1.0f}},
        // space 2: h = 2^(i-3) x i / 3, crowding towards 0
        {2.0f, 1.0f, {0.001f, 0.026f, 0.101f, 0.301f}, {1.0f, 1.0f, 1.0f, 1.0f}},
        // space 0.5: e = 2, h = 1 - 2^-i x (3 - i) / 3, crowding towards T
        {0.5f, 1.0f, {0.001f, 0.201f, 0.276f, 0.301f}, {1.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const MultitapCase& c : cases)
    {
        ScopedMasterRate master(rate);
        QMWindowedMultitapDelay delay(10.0f, 16);
        delay.activeTaps = 4;
        delay.space = c.space;
        delay.amps = c.amps;
        delay.setDelayTime(0.3f);
        delay.reset();
        delay.processStereo({});
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(delay.leftTaps.times[size_t(i)], c.times[size_t(i)], 1e-6f)
                << c.space << " tap " << i;
            EXPECT_NEAR(delay.rightTaps.times[size_t(i)], c.times[size_t(i)], 1e-6f);
            EXPECT_NEAR(delay.tapGains[size_t(i)].target, c.gains[size_t(i)], 1e-6f)
                << c.amps << " gain " << i;
        }
        for (int i = 4; i < 16; ++i)
            EXPECT_EQ(delay.tapGains[size_t(i)].target, 0.0f);
    }
}

TEST(QMWindowedMultitapDelay, GainsStepTwicePerStereoFrameAndOncePerMonoSample)
{
    ScopedMasterRate master(rate);
    QMWindowedMultitapDelay stereo(1.0f, 4), mono(1.0f, 4);
    QMInterpolator reference(0.01f, 0.0f);
    reference.setTarget(1.0f);
    for (auto* d : {&stereo, &mono})
    {
        d->activeTaps = 4;
        d->amps = 1.0f;
    }
    for (int n = 0; n < 10; ++n)
    {
        stereo.processStereo({});
        mono.processMono(0.0f);
    }
    for (int n = 0; n < 10; ++n)
        reference.getNextValue();
    EXPECT_FLOAT_EQ(mono.tapGains[0].current, reference.current);
    for (int n = 0; n < 10; ++n)
        reference.getNextValue();
    EXPECT_FLOAT_EQ(stereo.tapGains[0].current, reference.current);
}

TEST(QMWindowedMultitapDelay, FeedbackRepeatsThePatternFromTheLongestTap)
{
    ScopedMasterRate master(48000.0);
    QMWindowedMultitapDelay delay(10.0f, 16);
    bypassLoopFilters(delay);
    delay.activeTaps = 4;
    delay.setDelayTime(0.3f); // taps at 0.001, 0.101, 0.201 and 0.301 s
    delay.setFeedback(0.5f);
    delay.reset();
    const int start = 10000, length = 48000;
    std::vector<float> out;
    for (int n = 0; n < start + length; ++n)
    {
        const float y = delay.processStereo({n == start ? 1.0f : 0.0f, 0.0f}).left;
        out.push_back(n >= start ? y : 0.0f);
    }
    // The longest tap alone re-enters one sample later, so the second round of
    // taps follows it by a tap time plus one sample.
    const int last = int(std::lround(0.301 * 48000.0)) - 1;
    const int repeat = last + 1 + int(std::lround(0.101 * 48000.0)) - 1;
    auto around = [&](int i)
    {
        return std::max({std::fabs(out[size_t(start + i - 2)]), std::fabs(out[size_t(start + i - 1)]),
                         std::fabs(out[size_t(start + i)])});
    };
    EXPECT_NEAR(around(last), 1.0f, 0.05f);
    EXPECT_NEAR(around(repeat), 0.5f, 0.05f);
}

TEST(QMWindowedMultitapDelay, ActiveTapsStayInsideTheLines)
{
    ScopedMasterRate master(rate);
    QMWindowedMultitapDelay delay(1.0f, 4);
    for (int n : {1, 0, -3, 5, 100})
    {
        delay.activeTaps = n;
        for (int k = 0; k < 5000; ++k)
        {
            const StereoFrame y = delay.processStereo({0.5f, -0.5f});
            ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right)) << n;
        }
    }
}

TEST(QMWindowedReverseDelay, PlaysEachGrainBackwards)
{
    ScopedMasterRate master(rate);
    QMWindowedReverseDelay delay;
    bypassLoopFilters(delay);
    delay.setDelayTime(0.2f);
    delay.reset();
    const double d = 0.2 * rate;
    int falling = 0, checked = 0;
    float previousTap = 0.0f;
    // A slow rising ramp (inside the loop's hard clip): sample n holds n x k,
    // and a read d seconds back holds (n - d) x k.
    const double k = 1e-5;
    for (int n = 0; n < 30000; ++n)
    {
        delay.processStereo({float(n * k), float(n * k)});
        if (n < 10000)
            continue;
        const double p1 = delay.reader.phase1(), p2 = delay.reader.phase2();
        const double expected = delay.reader.window1 * delay.reader.window1 * (n - p1 * d) * k +
                                delay.reader.window2 * delay.reader.window2 * (n - p2 * d) * k;
        ASSERT_NEAR(delay.feedbackFrame.left, expected, 2e-5) << n;
        // Window 1's read falls by one sample per sample through its d/2 cycle.
        const float tap = float(n - p1 * d);
        if (tap < previousTap)
            ++falling;
        ++checked;
        previousTap = tap;
    }
    EXPECT_GT(falling, checked * 99 / 100);
}

TEST(QMWindowedReverseDelay, GrainLengthIsHalfTheDelay)
{
    ScopedMasterRate master(rate);
    QMWindowedReverseDelay delay;
    delay.setDelayTimes(0.2f, 0.1f);
    delay.reset();
    int wrapsLeft = 0, wrapsRight = 0;
    float last1 = 0.0f, last2 = 0.0f;
    for (int n = 0; n < 44200; ++n)
    {
        delay.processStereo({});
        wrapsLeft += delay.reader.phase1() < last1;
        wrapsRight += delay.secondReader.phase1() < last2;
        last1 = delay.reader.phase1();
        last2 = delay.secondReader.phase1();
    }
    EXPECT_EQ(wrapsLeft, 10);  // 0.1 s grains
    EXPECT_EQ(wrapsRight, 20); // 0.05 s grains
}

} // namespace
