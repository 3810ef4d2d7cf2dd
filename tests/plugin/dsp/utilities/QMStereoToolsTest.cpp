/*
 * Checks the mid/side encoders and the stereo widener by feeding them known frames, impulses and
 * tones and comparing the output with hand-worked values. The encoder tests jump the width and
 * reset the fader so that no ramp is left in the result. The widener tests share a fixture that
 * binds the core to its own 48 kHz domain. Most of them first run the core until its smoothers
 * have settled, then look at the output, since mode and width are plain fields that take effect
 * gradually. Two helpers turn recorded output into a frequency or an amplitude.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/utilities/QMMSEncoder.h"
#include "dsp/utilities/QMMSEncoderUnswitched.h"
#include "dsp/utilities/QMStereoWidener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

constexpr double rate = 48000.0;

TEST(QMMSEncoder, WidthScalesTheSideAndTheSwitchedFormEncodesMidSide)
{
    struct Case
    {
        float width;
        float left, right; // expected for input (0.8, 0.2): mid 0.5, difference -0.6
    };
    // The output is mid minus width x difference on the left and mid plus it on the right. Width
    // 0.25 gives 0.5 + 0.15 = 0.65 and 0.5 - 0.15 = 0.35; width 0.5 returns the input, and 0
    // collapses it to mid.
    const Case cases[] = {{0.5f, 0.8f, 0.2f}, {0.0f, 0.5f, 0.5f}, {1.0f, 1.1f, -0.1f}, {0.25f, 0.65f, 0.35f}};
    for (const Case& c : cases)
    {
        QMMSEncoderUnswitched plain;
        plain.width.jumpTo(c.width);
        const StereoFrame out = plain.processStereo({0.8f, 0.2f});
        EXPECT_NEAR(out.left, c.left, 1e-6f) << c.width;
        EXPECT_NEAR(out.right, c.right, 1e-6f) << c.width;
        EXPECT_EQ(plain.lastOutput, out);

        QMMSEncoder switched;
        switched.width.jumpTo(c.width);
        switched.reset(); // finishes the fresh fader's ramp at 0: width-processed
        EXPECT_EQ(switched.processStereo({0.8f, 0.2f}), out);
    }
}

TEST(QMMSEncoder, MidSideRoundTrip)
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    QMMSEncoder encoder;
    // With the fader at 1 the encoder puts out mid and side instead of the width-processed frame.
    // The reset that follows completes the fade, so the first frame checked is already fully
    // encoded.
    encoder.bypass.switchTo(1.0f);
    encoder.reset();
    for (int n = 0; n < 1000; ++n)
    {
        const StereoFrame in{dist(gen), dist(gen)};
        const StereoFrame ms = encoder.processStereo(in);
        EXPECT_FLOAT_EQ(ms.left, (in.left + in.right) * 0.5f);
        EXPECT_FLOAT_EQ(ms.right, (in.right - in.left) * 0.5f);
        // Side is right minus left, halved, so left comes back as mid minus side: (0.8, 0.2)
        // encodes to (0.5, -0.3), and 0.5 + 0.3 = 0.8.
        EXPECT_NEAR(ms.left - ms.right, in.left, 1e-6f);
        EXPECT_NEAR(ms.left + ms.right, in.right, 1e-6f);
    }
}

// A widener core together with the domain it runs in. The domain is declared first so that it is
// built before the core and destroyed after it. The fixed seed makes runs repeatable.
struct Widener
{
    gam::Domain domain{rate};
    QMStereoWidener core;

    Widener(int mode, float width, bool mono = false)
    {
        core.setDomain(domain);
        core.seed(3);
        core.mode = mode;
        core.width = width;
        core.monoPreview = mono;
    }

    // Runs the steady frame long enough for every smoother to settle.
    StereoFrame settle(StereoFrame in)
    {
        StereoFrame out;
        // One second of frames at 48 kHz; the last one is the settled output.
        for (int n = 0; n < int(rate); ++n)
            out = core.processStereo(in);
        return out;
    }
};

TEST(QMStereoWidener, ModesOnASteadyFrame)
{
    const StereoFrame in{0.8f, 0.2f};
    struct Case
    {
        int mode;
        float width;
        StereoFrame expected;
    };
    // Mode 3 blends from the input to the channel differences: at width 0.5 left is (0.8 + 0.6) /
    // 2 = 0.7 and right is (0.2 - 0.6) / 2 = -0.2. Mode 6 turns by width x 90 - 45, which is 0 at
    // width 0.5.
    const Case cases[] = {
        {0, 0.5f, in},
        {0, 0.0f, {0.5f, 0.5f}},
        {0, 1.0f, {1.1f, -0.1f}},
        {8, 0.0f, {0.5f, 0.5f}}, // out-of-range modes run mode 0
        {-3, 1.0f, {1.1f, -0.1f}},
        {3, 0.0f, in},
        {3, 1.0f, {0.6f, -0.6f}}, // L - R and R - L
        {3, 0.5f, {0.7f, -0.2f}},
        {4, 0.0f, in},
        {4, 0.7f, in}, // a steady frame through a delay
        {5, 0.0f, in},
        {6, 0.5f, in}, // angle 0
        {7, 0.0f, in},
    };
    for (const Case& c : cases)
        for (bool mono : {false, true})
        {
            Widener w(c.mode, c.width, mono);
            const StereoFrame out = w.settle(in);
            // Mono preview averages the processed channels, not the input: mode 3 at full width
            // gives (0.6 - 0.6) / 2 = 0, although the input's mid is 0.5.
            const float m = (c.expected.left + c.expected.right) / 2.0f;
            const StereoFrame expected = mono ? StereoFrame{m, m} : c.expected;
            EXPECT_NEAR(out.left, expected.left, 1e-5f)
                << "mode " << c.mode << " width " << c.width << " mono " << mono;
            EXPECT_NEAR(out.right, expected.right, 1e-5f)
                << "mode " << c.mode << " width " << c.width << " mono " << mono;
        }
}

TEST(QMStereoWidener, RotationTakesItsDegreeLikeAngleAsRadians)
{
    const StereoFrame in{0.8f, 0.2f};
    for (float width : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        Widener w(6, width);
        const StereoFrame out = w.settle(in);
        // v x 90 - 45 is used in radians: 45 rad at full width, not a quarter turn.
        const float target = width * 90.0f - 45.0f;
        // The expected output is computed from the angle the smoother really reached. Using the
        // target would carry the smoother's remaining error into checks that allow just 1e-6.
        const float a = w.core.rotationSmoother.current;
        // The float smoother stops within a few thousandths of a radian.
        EXPECT_NEAR(a, target, 5e-3f) << width;
        EXPECT_NEAR(out.left, 0.8f * std::cos(a) - 0.2f * std::sin(a), 1e-6f) << width;
        EXPECT_NEAR(out.right, 0.8f * std::sin(a) + 0.2f * std::cos(a), 1e-6f) << width;
    }
}

TEST(QMStereoWidener, ZeroWidthLeavesDelayAndShiftersUntouched)
{
    for (int mode : {4, 5, 7})
    {
        Widener w(mode, 0.0f);
        const auto phase = w.core.microDelay.phase();
        const auto upPhase = w.core.pitchUp.line.phase();
        const auto downPhase = w.core.pitchDown.line.phase();
        for (int n = 0; n < 1000; ++n)
        {
            // The input changes from frame to frame because a steady one would pass through a
            // delay unaltered and hide it.
            const StereoFrame in{float(std::sin(n * 0.1)), float(std::cos(n * 0.3))};
            ASSERT_EQ(w.core.processStereo(in), in) << mode;
        }
        EXPECT_EQ(w.core.microDelay.phase(), phase);
        EXPECT_EQ(w.core.pitchUp.line.phase(), upPhase);
        EXPECT_EQ(w.core.pitchDown.line.phase(), downPhase);
    }
}

TEST(QMStereoWidener, MicroDelayDelaysOneChannelByWidthTimesTenMilliseconds)
{
    struct Case
    {
        int mode;
        float width;
        int samples;
    };
    // 48 kHz: 0.01 s is 480 samples; tiny widths still delay by at least one sample.
    const Case cases[] = {{4, 0.5f, 240}, {4, 1.0f, 480}, {5, 0.25f, 120}, {5, 0.001f, 1}};
    for (const Case& c : cases)
    {
        Widener w(c.mode, c.width);
        // Silence lets the delay time settle while the line holds nothing but zeros, so the
        // impulse that follows is the one thing that can come out.
        w.settle({0.0f, 0.0f});
        std::vector<StereoFrame> out;
        for (int n = 0; n < 1000; ++n)
            out.push_back(w.core.processStereo(n == 0 ? StereoFrame{1.0f, 1.0f} : StereoFrame{}));
        // Mode 4 delays the left channel and mode 5 the right; the other channel must pass the
        // impulse in the same frame.
        const bool left = c.mode == 4;
        EXPECT_EQ(left ? out[0].right : out[0].left, 1.0f);
        for (int n = 0; n < 1000; ++n)
        {
            const float delayed = left ? out[size_t(n)].left : out[size_t(n)].right;
            // The float smoother settles a few thousandths of a sample short.
            ASSERT_NEAR(delayed, n == c.samples ? 1.0f : 0.0f, 5e-3f) << "mode " << c.mode << " at " << n;
        }
    }
}

// Zero crossings per second of y over its whole length.
double frequencyOf(const std::vector<float>& y)
{
    int crossings = 0;
    for (std::size_t n = 1; n < y.size(); ++n)
        crossings += (y[n - 1] < 0.0f) != (y[n] < 0.0f);
    // A sine crosses zero twice per cycle, so half the count over the length in seconds is hertz:
    // 4040 crossings in 2 s give 1010 Hz. An empty vector would divide by zero.
    return crossings / 2.0 / (double(y.size()) / rate);
}

TEST(QMStereoWidener, MicroPitchDetunesLeftUpAndRightDown)
{
    Widener w(7, 1.0f);
    std::vector<float> up, down;
    for (int n = 0; n < 3 * int(rate); ++n)
    {
        const float x = float(std::sin(2.0 * M_PI * 1000.0 * n / rate));
        const StereoFrame out = w.core.processStereo({x, x});
        // The first second is dropped while the smoothers and shifters settle, which leaves two
        // seconds to count crossings in.
        if (n >= int(rate))
        {
            // Half dry, half shifted: the shifted half alone.
            up.push_back(2.0f * (out.left - 0.5f * x));
            down.push_back(2.0f * (out.right - 0.5f * x));
        }
    }
    // Full width shifts the 1000 Hz tone by 1 percent each way; the 3 Hz tolerance is well below
    // that 10 Hz shift.
    EXPECT_NEAR(frequencyOf(up), 1010.0, 3.0);
    EXPECT_NEAR(frequencyOf(down), 990.0, 3.0);
}

// Amplitude of a steady sine of f Hz in y.
double amplitudeAt(const std::vector<float>& y, double f)
{
    // Correlates y with a cosine and a sine at f and joins the two sums, so the phase of the tone
    // does not matter. The result is exact for whole cycles: 12000 samples of 12 kHz at 48 kHz
    // hold 3000.
    double re = 0.0, im = 0.0;
    for (std::size_t n = 0; n < y.size(); ++n)
    {
        re += y[n] * std::cos(2.0 * M_PI * f * double(n) / rate);
        im += y[n] * std::sin(2.0 * M_PI * f * double(n) / rate);
    }
    return 2.0 * std::hypot(re, im) / double(y.size());
}

TEST(QMStereoWidener, EqModesTiltTheHighBand)
{
    struct Case
    {
        int mode;
        float width;
        StereoFrame in; // channel weights of a 12 kHz tone
        float minLeft, maxLeft, minRight, maxRight;
    };
    // Equal weights make a pure mid signal and opposite weights a pure side signal, so mode 2 can
    // be tested on either alone. The range 6 to 9 brackets the boost of 8.
    const Case cases[] = {
        {1, 0.5f, {1.0f, 1.0f}, 0.9f, 1.1f, 0.9f, 1.1f}, // flat
        {1, 1.0f, {1.0f, 1.0f}, 6.0f, 9.0f, 0.0f, 0.1f}, // left x 8, right high band removed
        {1, 0.0f, {1.0f, 1.0f}, 0.0f, 0.1f, 6.0f, 9.0f},
        {2, 1.0f, {1.0f, 1.0f}, 6.0f, 9.0f, 6.0f, 9.0f},  // mid x 8
        {2, 1.0f, {1.0f, -1.0f}, 0.0f, 0.1f, 0.0f, 0.1f}, // side removed
        {2, 0.0f, {1.0f, -1.0f}, 6.0f, 9.0f, 6.0f, 9.0f}, // side x 8
    };
    for (const Case& c : cases)
    {
        Widener w(c.mode, c.width);
        std::vector<float> left, right;
        for (int n = 0; n < int(rate) / 2; ++n)
        {
            const float x = 0.1f * float(std::sin(2.0 * M_PI * 12000.0 * n / rate));
            const StereoFrame out = w.core.processStereo({c.in.left * x, c.in.right * x});
            if (n >= int(rate) / 4)
            {
                left.push_back(out.left);
                right.push_back(out.right);
            }
        }
        // Dividing by the tone's amplitude of 0.1 turns the measured level into a gain: 0.8 at the
        // output reads as 8.
        const double l = amplitudeAt(left, 12000.0) / 0.1, r = amplitudeAt(right, 12000.0) / 0.1;
        EXPECT_GE(l, c.minLeft) << "mode " << c.mode << " width " << c.width;
        EXPECT_LE(l, c.maxLeft) << "mode " << c.mode << " width " << c.width;
        EXPECT_GE(r, c.minRight) << "mode " << c.mode << " width " << c.width;
        EXPECT_LE(r, c.maxRight) << "mode " << c.mode << " width " << c.width;
    }
}

} // namespace
