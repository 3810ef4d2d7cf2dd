// Exact facts of the swarm kinds, Smokestack, Subliminal and Superliminal, measured from their output.
#include "OscillatorKindsASupport.h"
#include "SynthTestSupport.h"

#include "synth/OscGenerators.h"
#include "synth/QMOscSquarestack.h"
#include "synth/QMOscSubliminal.h"
#include "synth/QMOscSuperliminal.h"
#include "synth/QMOscSupersaw.h"
#include "synth/QMOscSupersine.h"
#include "synth/QMOscSupersquare.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

using kindtest::Controls;
using kindtest::rate;
using kindtest::Rig;
constexpr double f0 = kindtest::baseHz;
constexpr int settle = 22050;
// 0.2 s: whole cycles of every multiple of 30 Hz and of 105 Hz.
constexpr int length = 8820;

double amp(const std::vector<float>& x, double hz)
{
    return synthtest::amplitudeAt(x, hz, rate);
}

// The one-pole smoothers settle within some 50 ulps of their targets, not onto them.
float tolerance(float expected)
{
    return 1e-4f * std::fabs(expected) + 1e-7f;
}

// OSCS and DEPTH at 1 with only the swarm heard: seven pairs 30 Hz apart, from 0.5 f to 1.5 f, each
// generator at 1/7 of its level in mono. In stereo the divisor is 3.5 and pair i is spread by i x 0.5 / 7,
// its upward generator to the left.
TEST(SwarmKinds, PairsSitAtEqualStepsAndSpreadOutwards)
{
    for (const bool stereo : {false, true})
    {
        SCOPED_TRACE(stereo ? "stereo" : "mono");
        Rig<QMOscSupersine> rig({1.0f, 1.0f, 1.0f, 1.0f});
        const auto out = kindtest::render(rig.osc, stereo, length, settle);
        EXPECT_LT(amp(out.left, f0), 1e-3);
        for (int i = 0; i < 7; ++i)
        {
            const double up = f0 + 30.0 * (i + 1), down = f0 - 30.0 * (i + 1);
            const double t = stereo ? i * 0.5 / 7.0 : 0.0;
            const double divisor = stereo ? 3.5 : 7.0;
            const double near = stereo ? (t + 0.5) : 1.0, far = stereo ? (0.5 - t) : 1.0;
            EXPECT_NEAR(amp(out.left, up), near / divisor, 1e-3) << up;
            EXPECT_NEAR(amp(out.left, down), far / divisor, 1e-3) << down;
            EXPECT_NEAR(amp(out.right, up), far / divisor, 1e-3) << up;
            EXPECT_NEAR(amp(out.right, down), near / divisor, 1e-3) << down;
        }
    }
}

// With DEPTH 0 and the swarm phases aligned with the main generator, every sounding generator equals the
// main one: the swarm sum is twice the main output for any pair count, if it is divided by the count in
// mono and by half the count in stereo.
template <class Kind> void expectSwarmDividedByItsPairs()
{
    for (const int pairs : {1, 3, 7})
        for (const bool stereo : {false, true})
        {
            SCOPED_TRACE(std::string(typeid(Kind).name()) + " pairs " + std::to_string(pairs) +
                         (stereo ? " stereo" : " mono"));
            Rig<Kind> rig({1.0f, static_cast<float>(pairs) / 7.0f, 0.0f, 1.0f});
            for (auto& g : rig.osc.swarm)
                oscgen::setPhase(g, 0.0f);
            kindtest::render(rig.osc, stereo, 0, settle);
            for (int n = 0; n < 2000; ++n)
            {
                const StereoFrame f = stereo ? rig.osc.tickStereo() : StereoFrame{rig.osc.tick(), 0.0f};
                const float expected = 2.0f * rig.osc.mainMix;
                ASSERT_NEAR(f.left, expected, tolerance(expected)) << n;
                if (stereo)
                {
                    ASSERT_NEAR(f.right, expected, tolerance(expected)) << n;
                }
            }
        }
}

TEST(SwarmKinds, SwarmSumIsDividedByTheSoundingPairs)
{
    expectSwarmDividedByItsPairs<QMOscSupersine>();
    expectSwarmDividedByItsPairs<QMOscSupersaw>();
    expectSwarmDividedByItsPairs<QMOscSupersquare>();
}

// OSCS at 0 closes every gate: what is left is the main mix times 1 - BLEND.
template <class Kind> void expectMainMixAloneWithoutPairs()
{
    for (const bool stereo : {false, true})
    {
        SCOPED_TRACE(std::string(typeid(Kind).name()) + (stereo ? " stereo" : " mono"));
        Rig<Kind> rig({0.5f, 0.0f, 0.7f, 0.5f});
        kindtest::render(rig.osc, stereo, 0, settle);
        for (int n = 0; n < 2000; ++n)
        {
            const StereoFrame f = stereo ? rig.osc.tickStereo() : StereoFrame{rig.osc.tick(), 0.0f};
            const float expected = 0.5f * rig.osc.mainMix;
            ASSERT_NEAR(f.left, expected, tolerance(expected)) << n;
            if (stereo)
            {
                ASSERT_NEAR(f.right, expected, tolerance(expected)) << n;
            }
        }
    }
}

TEST(SwarmKinds, WithoutPairsOnlyTheScaledMainMixIsLeft)
{
    expectMainMixAloneWithoutPairs<QMOscSupersine>();
    expectMainMixAloneWithoutPairs<QMOscSupersaw>();
    expectMainMixAloneWithoutPairs<QMOscSupersquare>();
}

TEST(SwarmKinds, SwarmFrequenciesStayWithinTheAudibleRange)
{
    for (const float hz : {15000.0f, 1.5f})
    {
        SCOPED_TRACE(hz);
        Rig<QMOscSupersaw> rig({1.0f, 1.0f, 1.0f, 1.0f}, hz);
        const auto out = kindtest::render(rig.osc, true, 2000, 0);
        for (const float v : out.left)
            ASSERT_TRUE(std::isfinite(v));
        float lo = 1e9f, hi = 0.0f;
        for (const auto& g : rig.osc.swarm)
        {
            lo = std::min(lo, g.freq());
            hi = std::max(hi, g.freq());
        }
        EXPECT_GE(lo, 1.0f - 1e-3f);
        EXPECT_LE(hi, 20000.0f * (1.0f + 1e-5f));
        // The outermost pair reaches 1.5 f and 0.5 f unless the range stops it.
        EXPECT_NEAR(hz > 1000.0f ? lo : hi, hz > 1000.0f ? 0.5f * hz : 1.5f * hz, hz * 1e-4f);
    }
}

TEST(SwarmKinds, InjectedSeedsRepeatAndEveryPhaseResetDrawsNewPhases)
{
    const auto renderSeeded = [](std::uint32_t seed)
    {
        Rig<QMOscSupersaw> rig({1.0f, 1.0f, 0.5f, 1.0f});
        rig.osc.phaseRandom.seed(seed);
        rig.osc.setPhase(0.0f);
        return kindtest::render(rig.osc, true, 2000, 0).left;
    };
    EXPECT_EQ(renderSeeded(1234), renderSeeded(1234));
    EXPECT_NE(renderSeeded(1234), renderSeeded(4321));

    QMOscSupersine osc;
    osc.setPhase(0.0f);
    const float before = osc.swarm[3].phase();
    osc.setPhase(0.0f);
    EXPECT_NE(osc.swarm[3].phase(), before);
    EXPECT_EQ(osc.mainGenerator.phase(), 0.0f);
}

// A pulse of width w holds harmonic k at |sin(pi k w)| / k relative to the fundamental's |sin(pi w)|.
struct PulseCase
{
    Controls controls;
    bool stereo;
    double hz;
    double leftWidth, rightWidth;
};

const PulseCase pulseCases[] = {
    {{1.0f, 0.5f, 0.0f, 0.9f}, false, f0, 0.5, 0.5},        // PW 1 alone: a square
    {{1.0f, 0.25f, 0.0f, 0.9f}, false, f0, 0.25, 0.25},     // no 4th harmonic
    {{0.5f, 0.9f, 1.0f, 0.25f}, false, f0 / 2, 0.25, 0.25}, // BLEND 1: the second pulse at SQR 2
    {{1.0f, 0.5f, 0.0f, 0.25f}, true, f0, 0.5, 0.25},       // stereo: PW 2 on the right at SQR 1
    {{1.0f, 0.75f, 0.0f, 0.1f}, true, f0, 0.75, 0.1},
};

TEST(Smokestack, PulseWidthsShapeTheHarmonicsAfterAnyPhaseReset)
{
    for (const auto& c : pulseCases)
    {
        SCOPED_TRACE(std::to_string(c.leftWidth) + " / " + std::to_string(c.rightWidth) +
                     (c.stereo ? " stereo" : " mono"));
        Rig<QMOscSquarestack> rig(c.controls);
        rig.osc.setPhase(0.37f);
        const auto out = kindtest::render(rig.osc, c.stereo, length, settle);
        for (const auto& [x, w] : {std::pair{&out.left, c.leftWidth}, std::pair{&out.right, c.rightWidth}})
        {
            const double first = amp(*x, c.hz);
            ASSERT_GT(first, 0.1);
            for (int k = 2; k <= 4; ++k)
            {
                const double expected =
                    std::fabs(std::sin(M_PI * k * w)) / (k * std::fabs(std::sin(M_PI * w)));
                EXPECT_NEAR(amp(*x, k * c.hz) / first, expected, 0.01) << "harmonic " << k;
            }
        }
    }
}

TEST(Subliminal, WithoutShapeAndSplitItIsThePlainSine)
{
    for (const bool stereo : {false, true})
    {
        Rig<QMOscSubliminal> rig({0.5f, 0.0f, 0.0f, 0.7f});
        gam::Sine<> reference;
        reference.domain(rig.domain);
        reference.freq(kindtest::baseHz);
        rig.osc.updatePitch();
        for (int n = 0; n < 2000; ++n)
        {
            const float expected = reference();
            const StereoFrame f = stereo ? rig.osc.tickStereo() : StereoFrame{rig.osc.tick(), expected};
            ASSERT_EQ(f.left, expected) << n;
            ASSERT_EQ(f.right, expected) << n;
        }
    }
}

TEST(Subliminal, StereoSplitsBeforeShapingOnTheRight)
{
    Rig<QMOscSubliminal> unsplit({0.5f, 1.0f, 0.0f, 0.5f});
    const auto same = kindtest::render(unsplit.osc, true, 2000, 0);
    EXPECT_EQ(same.left, same.right);

    Rig<QMOscSubliminal> split({0.5f, 1.0f, 1.0f, 0.5f});
    const auto differ = kindtest::render(split.osc, true, 2000, 0);
    EXPECT_NE(differ.left, differ.right);
}

// With SHAPE and SPLIT at 0 the output is the main sine at 1/2 and each swarm voice at 1/8; DEPTH 1
// puts the main swarm at 1.25 f and 1.5 f, 0.75 f and 0.5 f. In stereo pair i is spread by i x 0.25.
TEST(Superliminal, DepthSpreadsTheSwarmAroundTheMainSine)
{
    const std::array<double, 4> voiceHz = {1.25 * f0, 1.5 * f0, 0.75 * f0, 0.5 * f0};
    for (const bool stereo : {false, true})
    {
        SCOPED_TRACE(stereo ? "stereo" : "mono");
        Rig<QMOscSuperliminal> rig({1.0f, 1.0f, 0.0f, 0.0f});
        const auto out = kindtest::render(rig.osc, stereo, length, settle);
        const std::array<double, 4> leftWeight = stereo ? std::array<double, 4>{0.25, 0.375, 0.25, 0.125}
                                                        : std::array<double, 4>{0.125, 0.125, 0.125, 0.125};
        const std::array<double, 4> rightWeight =
            stereo ? std::array<double, 4>{0.25, 0.125, 0.25, 0.375} : leftWeight;
        for (const auto* x : {&out.left, &out.right})
            EXPECT_NEAR(amp(*x, f0), 0.5, 1e-3);
        for (size_t j = 0; j < 4; ++j)
        {
            EXPECT_NEAR(amp(out.left, voiceHz[j]), leftWeight[j], 1e-3) << voiceHz[j];
            EXPECT_NEAR(amp(out.right, voiceHz[j]), rightWeight[j], 1e-3) << voiceHz[j];
        }
    }
}

// The main swarm spreads with DEPTH squared, the SUB swarm with DEPTH cubed, around f and b = f x SUB.
TEST(Superliminal, SubSwarmSpreadsWithTheCubeOfDepth)
{
    struct Case
    {
        float depth;
        double mainStep, subStep;
    };
    for (const auto& c : {Case{0.5f, f0 / 16.0, 2.0 * f0 / 32.0}, Case{1.0f, f0 / 4.0, 2.0 * f0 / 4.0}})
    {
        SCOPED_TRACE(c.depth);
        Rig<QMOscSuperliminal> rig({2.0f, c.depth, 0.5f, 0.5f});
        rig.osc.updatePitch();
        for (int i = 0; i < 2; ++i)
        {
            const auto up = static_cast<size_t>(i), down = static_cast<size_t>(i + 2);
            EXPECT_NEAR(rig.osc.mainSwarm[up].freq(), f0 + (i + 1) * c.mainStep, 1e-3);
            EXPECT_NEAR(rig.osc.mainSwarm[down].freq(), f0 - (i + 1) * c.mainStep, 1e-3);
            EXPECT_NEAR(rig.osc.subSwarm[up].freq(), 2.0 * f0 + (i + 1) * c.subStep, 1e-3);
            EXPECT_NEAR(rig.osc.subSwarm[down].freq(), 2.0 * f0 - (i + 1) * c.subStep, 1e-3);
        }
    }
}

} // namespace
