/*
 * Renders sines, impulses and silence through the pitch shifters and the two delays built on them,
 * then checks either the strongest frequency of the output or public state such as sweep rate,
 * windows and delay targets. Sines are judged by dominantFrequency, which scans magnitudeAt over a
 * range. Each test puts ScopedMasterRate in place before it builds the object under test, and that
 * rate has to match the one the helpers use to turn sample counts into hertz.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/pitch/QMGlitchShiftingDelay.h"
#include "dsp/pitch/QMPitchShifter.h"
#include "dsp/pitch/QMPitchShiftingDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{

constexpr double rate = 44100.0;

// Magnitude of x at f Hz (a single DFT bin, any f).
double magnitudeAt(const std::vector<float>& x, double f)
{
    // Sums in double, so rounding over 44,100 terms stays small. A sine of amplitude 1 at f gives
    // about 0.5; an empty x gives 0 / 0, a NaN.
    std::complex<double> acc = 0.0;
    const double w = 2.0 * M_PI * f / rate;
    for (size_t n = 0; n < x.size(); ++n)
        acc += double(x[n]) * std::exp(std::complex<double>(0.0, -w * double(n)));
    return std::abs(acc) / double(x.size());
}

// The strongest frequency between lo and hi, in 1 Hz steps.
double dominantFrequency(const std::vector<float>& x, double lo, double hi)
{
    // Starting at -1 lets even a silent signal, magnitude 0, set best. The strict comparison below
    // keeps the lower frequency on a tie.
    double best = lo, bestMag = -1.0;
    for (double f = lo; f <= hi; f += 1.0)
    {
        const double m = magnitudeAt(x, f);
        if (m > bestMag)
        {
            bestMag = m;
            best = f;
        }
    }
    return best;
}

// The caller must hold a ScopedMasterRate, since the sine is generated at rate. Two seconds are
// run and the first is dropped while the delay fills; the 44,100 samples left resolve 1 Hz, the
// step dominantFrequency uses.
std::vector<float> shiftSine(float ratio, double inputHz, float window = 0.1f)
{
    QMPitchShifter shifter(1.0f);
    shifter.seed(1);
    shifter.windowSeconds = window;
    shifter.setPitchRatio(ratio);
    std::vector<float> out;
    for (int n = 0; n < 2 * int(rate); ++n)
    {
        const float y = shifter.process(float(std::sin(2.0 * M_PI * inputHz * n / rate)));
        if (n >= int(rate))
            out.push_back(y);
    }
    return out;
}

TEST(QMPitchShifter, ShiftsA100HzSineByTheRatio)
{
    struct Case
    {
        float ratio;
        double expected;
    };
    const Case cases[] = {{2.0f, 200.0}, {0.5f, 50.0}, {1.5f, 150.0}, {1.0f, 100.0}};
    for (const Case& c : cases)
    {
        ScopedMasterRate master(rate);
        const std::vector<float> out = shiftSine(c.ratio, 100.0);
        EXPECT_NEAR(dominantFrequency(out, 20.0, 400.0), c.expected, 1.0) << c.ratio;
        // The input frequency is gone (but for an unshifted signal).
        if (c.ratio != 1.0f)
        {
            EXPECT_LT(magnitudeAt(out, 100.0), 0.2 * magnitudeAt(out, c.expected)) << c.ratio;
        }
    }
}

TEST(QMPitchShifter, OctaveUpRunsThePhasesBackwardsAtTenHertz)
{
    ScopedMasterRate master(rate);
    QMPitchShifter shifter(1.0f);
    shifter.setPitchRatio(2.0f);
    shifter.process(0.0f);
    // An octave up over a 0.1 s window: (1 - 2) / 0.1 = -10 sweeps a second.
    EXPECT_FLOAT_EQ(shifter.sweepRate, -10.0f);
    int wraps = 0;
    float last = shifter.reader.phase1();
    for (int n = 0; n < 44100; ++n)
    {
        shifter.process(0.0f);
        // The phase runs downwards, so a rise from one sample to the next can only be a wrap; the
        // comparison adds 0 or 1.
        wraps += shifter.reader.phase1() > last;
        last = shifter.reader.phase1();
    }
    EXPECT_EQ(wraps, 10); // a cross-fade every 0.05 s between the two taps

    // Over 0.03 s the same formula would give -33.3, so an unchanged -10 shows that fixedRate
    // detaches the sweep from the window.
    shifter.fixedRate = true;
    shifter.windowSeconds = 0.03f;
    shifter.process(0.0f);
    EXPECT_FLOAT_EQ(shifter.sweepRate, -10.0f);
}

TEST(QMPitchShifter, UnitRatioIsAFixedDelay)
{
    ScopedMasterRate master(rate);
    QMPitchShifter shifter(1.0f);
    std::vector<float> out;
    for (int n = 0; n < 4000; ++n)
        out.push_back(shifter.process(n == 100 ? 1.0f : 0.0f));
    // Tap 1 sits at half a window (0.05 s) under a window of sin(22/7 x 0.5).
    const float w = std::sin(3.142857f * 0.5f);
    // 0.05 s in float is a hair over 2205 samples: a trace spills into the next one.
    for (int n = 0; n < 4000; ++n)
    {
        // The impulse enters at 100 and returns once, close to full level because w is nearly 1.
        // The near-zero bound elsewhere also proves the second tap inaudible.
        if (n == 100 + 2204)
            EXPECT_NEAR(out[size_t(n)], w * w, 1e-4f);
        else
            ASSERT_NEAR(out[size_t(n)], 0.0f, 1e-4f) << n;
    }
}

TEST(QMPitchShifter, RandomWindowsStayInRange)
{
    ScopedMasterRate master(rate);
    QMPitchShifter shifter(1.0f);
    shifter.seed(99);
    shifter.windowSeconds = 0.08f;
    EXPECT_FLOAT_EQ(shifter.randomWindow(), 0.08f);
    // Randomness only lengthens the window: the range is 0.08 to 0.08 x 1.25 = 0.1 s. The bounds
    // below also require 10,000 draws to come within 1 ms of both ends.
    shifter.windowRandomness = 0.25f;
    float lo = 1.0f, hi = 0.0f;
    for (int n = 0; n < 10000; ++n)
    {
        const float w = shifter.randomWindow();
        lo = std::min(lo, w);
        hi = std::max(hi, w);
    }
    EXPECT_GE(lo, 0.08f);
    EXPECT_LT(lo, 0.081f);
    EXPECT_LE(hi, 0.1f);
    EXPECT_GT(hi, 0.099f);

    // Taps never leave [minDelay, maxDelay].
    shifter.setPitchRatio(0.25f);
    shifter.minDelay = 0.01f;
    shifter.maxDelay = 0.05f;
    for (int n = 0; n < 20000; ++n)
    {
        shifter.process(0.0f);
        for (int t = 0; t < 2; ++t)
        {
            // tapPhase is a 32-bit fraction of the line, so 2^31 means half its length; dividing
            // by 2^32 and scaling by size / rate gives seconds.
            const double s = double(shifter.line.tapPhase(t)) / 4294967296.0 * shifter.line.size() / rate;
            ASSERT_GE(s, 0.01 - 1e-6);
            ASSERT_LE(s, 0.05 + 1e-6);
        }
    }
}

TEST(QMPitchShiftingDelay, DelayTimesSetWindowsAndShortenedLines)
{
    struct Case
    {
        float seconds, window, line;
    };
    // The window is the delay time held to 0.001..0.1 s, and the line gets the time less half a
    // window, held to 0.001..10 s. For 0.5 s that is 0.5 - 0.1 / 2 = 0.45; for 20 s, 19.95 is cut
    // to 10.
    const Case cases[] = {
        {0.05f, 0.05f, 0.025f}, {0.5f, 0.1f, 0.45f}, {0.0005f, 0.001f, 0.001f}, {20.0f, 0.1f, 10.0f}};
    for (const Case& c : cases)
    {
        ScopedMasterRate master(rate);
        QMPitchShiftingDelay delay;
        delay.setDelayTimes(c.seconds, c.seconds);
        EXPECT_FLOAT_EQ(delay.leftShifter.windowSeconds, c.window) << c.seconds;
        EXPECT_FLOAT_EQ(delay.rightShifter.windowSeconds, c.window);
        EXPECT_FLOAT_EQ(delay.leftDelay.target, c.line) << c.seconds;
        EXPECT_FLOAT_EQ(delay.rightDelay.target, c.line);
    }
    ScopedMasterRate master(rate);
    QMPitchShiftingDelay delay;
    delay.setDelayTimes(0.05f, 0.5f);
    delay.setDelayTime(0.3f); // from the left window, which stays
    // 0.3 - 0.05 / 2 = 0.275 on both sides, although the right window of 0.1 s would give 0.25.
    EXPECT_FLOAT_EQ(delay.leftDelay.target, 0.275f);
    EXPECT_FLOAT_EQ(delay.rightDelay.target, 0.275f);
    EXPECT_FLOAT_EQ(delay.rightShifter.windowSeconds, 0.1f);
}

TEST(QMPitchShiftingDelay, EchoesComeBackShifted)
{
    ScopedMasterRate master(rate);
    QMPitchShiftingDelay delay;
    delay.loopFilters.reset();
    delay.leftShifter.seed(1);
    delay.setDelayTimes(0.3f, 0.3f);
    delay.leftShifter.setPitchRatio(2.0f);
    delay.reset();
    std::vector<float> out;
    for (int n = 0; n < 2 * int(rate); ++n)
    {
        const float y =
            delay.processStereo({0.5f * float(std::sin(2.0 * M_PI * 100.0 * n / rate)), 0.0f}).left;
        if (n >= int(rate))
            out.push_back(y);
    }
    EXPECT_NEAR(dominantFrequency(out, 20.0, 400.0), 200.0, 1.0);
}

TEST(QMGlitchShiftingDelay, WindowsOnlyAndNoDelayLines)
{
    ScopedMasterRate master(rate);
    QMGlitchShiftingDelay glitch;
    EXPECT_TRUE(glitch.leftShifter.fixedRate);
    EXPECT_TRUE(glitch.rightShifter.fixedRate);
    glitch.setDelayTime(1.0f);
    // The window limits here are 0.001 and 0.25 s, wider than the 0.1 s ceiling of
    // QMPitchShiftingDelay.
    EXPECT_FLOAT_EQ(glitch.leftShifter.windowSeconds, 0.25f);
    EXPECT_FLOAT_EQ(glitch.rightShifter.windowSeconds, 0.25f);
    glitch.setDelayTimes(0.0001f, 0.1f);
    EXPECT_FLOAT_EQ(glitch.leftShifter.windowSeconds, 0.001f);
    EXPECT_FLOAT_EQ(glitch.rightShifter.windowSeconds, 0.1f);
    EXPECT_FLOAT_EQ(glitch.leftDelay.target, 0.5f);

    glitch.leftShifter.setPitchRatio(0.5f);
    float energy = 0.0f;
    for (int n = 0; n < 20000; ++n)
    {
        const StereoFrame y = glitch.processStereo({0.5f, 0.5f});
        energy += std::fabs(y.left) + std::fabs(y.right);
    }
    // Sound must come out before the empty line means anything: with a constant 0.5 going in, a
    // single write to leftLine would leave a nonzero sample.
    EXPECT_GT(energy, 0.0f);
    for (int i = 0; i < int(glitch.leftLine.size()); ++i)
        ASSERT_EQ(glitch.leftLine.data()[i], 0.0f);
}

} // namespace
