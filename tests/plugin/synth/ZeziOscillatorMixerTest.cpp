#include "synth/CombiningOperators.h"
#include "synth/SampleCodes.h"
#include "synth/ZeziOscillatorMixer.h"

#include "gam/Domain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace
{

using Fn = std::function<float(float, float)>;

// A stepped crossfade along a list of functions: s = b k, row floor(s) blends into the next.
float stepped(const std::vector<Fn>& fns, float k, float b, float x, float y)
{
    const float s = b * k;
    const int i = static_cast<int>(std::floor(s));
    if (i < 0 || i + 1 >= static_cast<int>(fns.size()))
        return 0.0f;
    const float t = s - static_cast<float>(i);
    const float a = fns[static_cast<size_t>(i)](x, y);
    return a + t * (fns[static_cast<size_t>(i) + 1](x, y) - a);
}

float fromBits(std::uint32_t r, bool asSigned)
{
    const double v = asSigned ? static_cast<double>(static_cast<std::int32_t>(r)) : static_cast<double>(r);
    return static_cast<float>(v / 2147483648.0);
}

const std::vector<Fn> compareFns = {
    [](float x, float y) { return x + y; },
    combine::positiveOrBothNegative,
    combine::positivePlusNegative,
    combine::positiveElseNegative,
    [](float x, float y) { return x > 0.05f ? x : y; },
    [](float x, float y) { return std::fabs(y) > std::fabs(x) ? y : x; },
    [](float x, float y) { return std::fabs(y) > std::fabs(x) ? std::fabs(y) : -std::fabs(x); },
    combine::parabolicDifference,
};

const float c = 6.285714f;
const std::vector<Fn> terrainFns = {
    [](float x, float y) { return x + y; },
    [](float x, float y) { return (x - 1) * (x + 1) * (y - 1) * (y + 1) * (x - y); },
    [](float x, float y)
    { return (8 * x * x * x * x - 8 * x * x + 1) * (8 * y * y * y * y - 8 * y * y + 1); },
    [](float x, float y) { return std::sin(3 * y * (c * y)) * std::sin(3 * x * (c * x)); },
    [](float x, float y) { return std::sin(3 * x * (c * y)) * std::sin(3 * x * (c * x)); },
    [](float x, float y) { return std::sin(10 * y * (c * y)) * std::sin(c * x); },
};

std::uint32_t code(float v)
{
    return static_cast<std::uint32_t>(samplecode::signed31(v));
}

const std::vector<Fn> bitterFns = {
    [](float x, float y) { return x + y; },
    combine::interleaveBits,
    [](float x, float y)
    {
        const std::uint32_t m = 0x55555555u;
        return fromBits(((code(x) * 2u) & ~m) | ((code(y) >> 1) & m), false);
    },
    [](float x, float y) { return fromBits(code(x) | code(y), true); },
    [](float x, float y) { return fromBits(code(x) ^ code(y), true); },
    [](float x, float y)
    {
        const std::uint32_t m = 0x33333333u;
        return fromBits(((code(x) * 4u) & ~m) | ((code(y) >> 2) & m), false);
    },
    combine::notOrShift,
    combine::compareInvert,
};

// The formula of each mode for one blend value; Ash keeps its own hold state.
struct Reference
{
    float h1 = 0, h2 = 0, py = 0, px = 0;

    float operator()(int mode, float b, float x, float y)
    {
        switch (mode)
        {
        case 0:
            return x + b * (y - x);
        case 1:
            return y * std::clamp(2 * b, 0.0f, 1.0f) + x * std::clamp(2 - 2 * b, 0.0f, 1.0f);
        case 2:
            return std::min(x, y) + b * (std::max(x, y) - std::min(x, y));
        case 3:
            return 2 * x * y + b * (combine::diodeRing(x, y) - 2 * x * y);
        case 4:
            return stepped(compareFns, 6.995f, b, x, y);
        case 5:
            return stepped(terrainFns, 4.995f, b, x, y);
        case 6:
            return stepped(bitterFns, 6.995f, b, x, y);
        default:
        {
            if ((y > 0 && py <= 0) || (y < 0 && py >= 0))
                h1 = x;
            py = y;
            if ((x > 0 && px <= 0) || (x < 0 && px >= 0))
                h2 = y;
            px = x;
            const float h1c = h1, h2c = h2;
            const std::vector<Fn> ash = {
                [](float x, float y) { return x + y; }, [h1c](float, float y) { return h1c + y; },
                [h1c](float, float) { return h1c; }, [h2c](float, float) { return h2c; },
                [h2c](float x, float)
                {
                    return x + h2c;
                }};
            return stepped(ash, 3.995f, b, x, y);
        }
        }
    }
};

TEST(ZeziOscillatorMixer, EveryModeOnTwoSinesFollowsItsFormula)
{
    const float blends[] = {0.0f, 0.07f, 0.2f, 0.37f, 0.5f, 0.64f, 0.81f, 0.93f, 1.0f};
    for (int mode = 0; mode < ZeziOscillatorMixer::numModes; ++mode)
        for (const float b : blends)
        {
            SCOPED_TRACE(testing::Message() << ZeziOscillatorMixer::getModeName(mode) << " at " << b);
            ZeziOscillatorMixer mixer;
            mixer.mode = mode;
            mixer.blend.jumpTo(b);
            Reference reference;
            for (int n = 0; n < 2000; ++n)
            {
                const float x = 0.8f * std::sin(2.0f * 3.14159265f * 220.0f * n / 48000.0f);
                const float y = 0.6f * std::sin(2.0f * 3.14159265f * 330.0f * n / 48000.0f + 1.0f);
                const float expected = reference(mode, b, x, y);
                ASSERT_NEAR(mixer.mix(x, y), expected, 1e-6f + 1e-6f * std::fabs(expected)) << n;
            }
        }
}

TEST(ZeziOscillatorMixer, EdgeValuesOfTheModes)
{
    const auto mixAt = [](int mode, float b, float x, float y)
    {
        ZeziOscillatorMixer m;
        m.mode = mode;
        m.blend.jumpTo(b);
        return m.mix(x, y);
    };
    EXPECT_EQ(mixAt(0, 0.0f, 0.3f, -0.6f), 0.3f);
    EXPECT_EQ(mixAt(0, 1.0f, 0.3f, -0.6f), -0.6f);
    EXPECT_FLOAT_EQ(mixAt(1, 0.5f, 0.3f, -0.6f), 0.3f - 0.6f);
    EXPECT_FLOAT_EQ(mixAt(1, 0.25f, 0.3f, -0.6f), 0.5f * -0.6f + 0.3f);
    EXPECT_EQ(mixAt(2, 0.0f, 0.3f, -0.6f), -0.6f);
    EXPECT_EQ(mixAt(2, 1.0f, 0.3f, -0.6f), 0.3f);
    EXPECT_EQ(mixAt(3, 0.0f, 1.0f, 1.0f), 2.0f);
    for (const int mode : {4, 5, 6, 7})
        EXPECT_FLOAT_EQ(mixAt(mode, 0.0f, 0.3f, -0.6f), 0.3f - 0.6f) << mode;
    EXPECT_EQ(mixAt(9, 0.25f, 0.3f, -0.6f), mixAt(0, 0.25f, 0.3f, -0.6f)); // unknown modes mix linearly
    EXPECT_EQ(mixAt(6, 1.5f, 0.3f, -0.6f), 0.0f);                          // past the table

    ZeziOscillatorMixer off;
    off.mode = 3;
    off.on = false;
    off.blend.setTarget(1.0f);
    EXPECT_EQ(off.mix(0.3f, -0.6f), 0.3f - 0.6f);
    EXPECT_EQ(off.blend.current, 0.0f); // not stepped
}

// Compare (4) and Terrain (5) shape with polynomials of up to the fifth power: inputs past -1..1, as
// Crackle and Dust give, are held at its ends instead of growing the output without bound.
TEST(ZeziOscillatorMixer, CompareAndTerrainHoldInputsPastTheirRange)
{
    for (const int mode : {4, 5})
        for (float b = 0.0f; b <= 1.0f; b += 0.01f)
        {
            ZeziOscillatorMixer hot, edge;
            hot.mode = edge.mode = mode;
            hot.blend.jumpTo(b);
            edge.blend.jumpTo(b);
            EXPECT_EQ(hot.mix(6.0f, -3.0f), edge.mix(1.0f, -1.0f)) << mode << " at " << b;
            EXPECT_LE(std::fabs(hot.mix(6.0f, 6.0f)), 2.0f) << mode << " at " << b;
        }
}

TEST(ZeziOscillatorMixer, AshHoldsEachOscillatorAtTheOthersZeroCrossings)
{
    ZeziOscillatorMixer m;
    m.mode = ZeziOscillatorMixer::ash;
    m.blend.jumpTo(0.5f); // s = 1.9975: almost exactly the held oscillator 1
    m.mix(0.4f, -0.2f);   // y crosses from 0 to negative: holds x = 0.4
    EXPECT_EQ(m.heldOscillator1, 0.4f);
    EXPECT_EQ(m.heldOscillator2, -0.2f); // x crossed too
    const float v = m.mix(0.9f, -0.1f);  // no crossing: holds stay
    // Between m1 = h1 + y and m2 = h1 at t = 0.9975: almost exactly the held oscillator 1.
    EXPECT_NEAR(v, 0.4f + 0.0025f * -0.1f, 1e-6f);
    EXPECT_EQ(m.previousOscillator1, 0.9f);
    EXPECT_EQ(m.previousOscillator2, -0.1f);
}

TEST(ZeziOscillatorMixer, StereoFramesMixTheRightOnlyWhenTheChannelsDiffer)
{
    gam::Domain d(48000.0);
    ZeziOscillatorMixer m;
    m.setDomain(d);
    m.blend.setTarget(1.0f);
    const auto mono = m.mixStereo({0.2f, 0.2f}, {-0.4f, -0.4f});
    EXPECT_EQ(mono.left, mono.right);
    const float afterOneStep = m.blend.current;
    EXPECT_GT(afterOneStep, 0.0f);

    ZeziOscillatorMixer twice;
    twice.setDomain(d);
    twice.blend.setTarget(1.0f);
    const auto stereo = twice.mixStereo({0.2f, 0.25f}, {-0.4f, -0.4f});
    EXPECT_GT(twice.blend.current, afterOneStep); // stepped for each channel
    EXPECT_EQ(twice.lastOutput, stereo);

    m.on = false;
    const auto sum = m.mixStereo({0.2f, 0.3f}, {0.1f, -0.5f});
    EXPECT_FLOAT_EQ(sum.left, 0.3f);
    EXPECT_FLOAT_EQ(sum.right, -0.2f);
}

} // namespace

namespace
{
// The largest change from one output to the next over frames [from, to) of a mixer fed two sines, with the
// mode switched to each of `switches` (mode, frame) on its way.
struct Switch
{
    int mode, frame;
};
float largestStep(int startMode, const std::vector<Switch>& switches, int from, int to)
{
    gam::Domain domain(48000.0);
    ZeziOscillatorMixer m;
    m.setDomain(domain);
    m.setMode(startMode);
    m.settle();
    m.blend.jumpTo(0.2f);
    float previous = 0.0f, largest = 0.0f;
    for (int n = 0; n < to; ++n)
    {
        for (const auto& s : switches)
            if (s.frame == n)
                m.setMode(s.mode);
        const float x = 0.8f * std::sin(2.0f * 3.14159265f * 220.0f * n / 48000.0f);
        const float y = 0.6f * std::sin(2.0f * 3.14159265f * 330.0f * n / 48000.0f + 1.0f);
        const float v = m.mix(x, y);
        if (n > from)
            largest = std::max(largest, std::fabs(v - previous));
        previous = v;
    }
    return largest;
}
} // namespace

// A mode switch while a note sounds glides from the old mix to the new one: no output step beyond what the
// modes themselves make from sample to sample on the same signal, which a resonant filter would ring up.
// The switch comes at several points of the sines' cycles, where the two mixes lie apart by more or less.
TEST(ZeziOscillatorMixer, AModeSwitchMakesNoStepOfItsOwn)
{
    using M = ZeziOscillatorMixer::Mode;
    constexpr int end = 3000;
    const struct
    {
        int from;
        std::vector<std::pair<int, int>> switches; // (mode, frames after the first switch)
    } cases[] = {
        {M::linearXFade, {{M::ringMod, 0}}},
        {M::ringMod, {{M::terrain, 0}}},
        {M::terrain, {{M::equalXFade, 0}}},
        {M::equalXFade, {{M::minMax, 0}}},
        {M::minMax, {{M::linearXFade, 0}}},
        // A second switch during the glide waits for it, and a third returns to where it began.
        {M::linearXFade, {{M::ringMod, 0}, {M::equalXFade, 30}, {M::linearXFade, 60}}},
    };
    for (const auto& c : cases)
    {
        // What the modes involved make of the signal by themselves.
        float own = largestStep(c.from, {}, 0, end);
        for (const auto& [mode, after] : c.switches)
            own = std::max(own, largestStep(mode, {}, 0, end));
        for (int at = 1000; at < 1220; at += 20)
        {
            std::vector<Switch> switches;
            for (const auto& [mode, after] : c.switches)
                switches.push_back({mode, at + after});
            SCOPED_TRACE(testing::Message() << ZeziOscillatorMixer::getModeName(c.from) << " to "
                                            << ZeziOscillatorMixer::getModeName(c.switches.front().first)
                                            << " at " << at << ", " << c.switches.size() << " switches");
            EXPECT_LE(largestStep(c.from, switches, 900, end), 1.5f * own);
        }
    }
}

// The glide lasts a few milliseconds at the domain's rate and ends on the new mode's own mix, bit for bit.
TEST(ZeziOscillatorMixer, AModeGlideEndsOnTheNewModeWithinItsTime)
{
    for (const double rate : {44100.0, 96000.0})
    {
        gam::Domain domain(rate);
        ZeziOscillatorMixer gliding, settled;
        for (auto* m : {&gliding, &settled})
        {
            m->setDomain(domain);
            m->blend.jumpTo(0.3f);
        }
        settled.setMode(ZeziOscillatorMixer::ringMod);
        settled.settle();
        gliding.setMode(ZeziOscillatorMixer::ringMod);
        const double glideFrames = ZeziOscillatorMixer::modeGlideSeconds * rate;
        int frames = 0;
        while (gliding.isGliding() && frames < 10 * glideFrames)
        {
            gliding.mix(0.5f, -0.25f);
            ++frames;
        }
        EXPECT_NEAR(frames, glideFrames, 1.0) << rate;
        EXPECT_EQ(gliding.mix(0.4f, 0.7f), settled.mix(0.4f, 0.7f)) << rate;
    }
}
