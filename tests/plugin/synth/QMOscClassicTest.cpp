/*
 * Runs the classic oscillator sample by sample and compares it with reference generators, measured
 * frequencies and its own internal state. The fixture's set() writes the five controls and then
 * recalculates the pitches for mono or stereo, after which the tests call the matching tick().
 * Control changes glide, so tests of a settled sound first discard samples or measure over a whole
 * second, in which the glide hardly counts.
 */
#include "SynthTestSupport.h"
#include "synth/QMOscClassic.h"

#include "gam/Domain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{

constexpr double rate = 48000.0;

// The domain is declared before the oscillator that is attached to it, so it is destroyed after
// it.
struct ClassicFixture : ::testing::Test
{
    gam::Domain domain{rate};
    std::unique_ptr<QMOscClassic> osc = std::make_unique<QMOscClassic>();

    void SetUp() override { osc->setDomain(domain); }

    // p1 blends sine to triangle, p2 main to SUB, p3 saw to square. The fields are written first
    // because the update call works from them.
    void set(float f, float sub, float p1, float p2, float p3, bool stereo = false)
    {
        osc->baseFrequency = f;
        osc->subRatio = sub;
        osc->param1 = p1;
        osc->param2 = p2;
        osc->param3 = p3;
        if (stereo)
            osc->updatePitchStereo();
        else
            osc->updatePitch();
    }
};

// Equality is exact: with every blend at 0, the unused generators must not add even a rounding
// error.
TEST_F(ClassicFixture, SineSettingPlaysExactlyTheMainSine)
{
    set(440.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    gam::Sine<> reference(440.0f);
    reference.domain(domain);
    for (int n = 0; n < 2000; ++n)
        ASSERT_EQ(osc->tick(), reference()) << n;
}

TEST_F(ClassicFixture, FullBlendWithSawPlaysTheSawAtTheSubFrequency)
{
    set(440.0f, 0.5f, 0.0f, 1.0f, 0.0f);
    QMGamSaw reference;
    reference.domain(domain);
    reference.setFrequency(220.0f);
    // 4800 samples are 0.1 s, ten times the settling time. The reference is ticked along so that
    // both saws stay in phase.
    for (int n = 0; n < 4800; ++n) // the blend settles within 0.01 s
    {
        osc->tick();
        reference.tick();
    }
    for (int n = 0; n < 2000; ++n)
        ASSERT_NEAR(osc->tick(), reference.tick(), 1e-5f) << n; // the smoother stops a step short of 1
    EXPECT_NEAR(synthtest::zeroCrossingFrequency(synthtest::record([&] { return osc->tick(); }, 48000), rate),
                220.0, 0.5);
}

TEST_F(ClassicFixture, ControlJumpGlidesToNinetyNinePercentWithinTenMilliseconds)
{
    set(440.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    osc->tick();
    set(440.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    float previous = 0.0f;
    // 480 samples are 10 ms at 48 kHz. An exponential approach reaching 99 % in that time moves at
    // most about 0.0096 in one sample, just under the 0.011 allowed; the upper bound at the end
    // rules out an early jump.
    for (int n = 0; n < 480; ++n)
    {
        osc->tick();
        const float position = osc->blendFade.position.current;
        ASSERT_LT(position - previous, 0.011f) << "a step at sample " << n;
        previous = position;
    }
    EXPECT_GE(osc->blendFade.position.current, 0.99f);
    EXPECT_LT(osc->blendFade.position.current, 0.9999f);
}

TEST_F(ClassicFixture, StereoSwapsTheTuningsOnTheRight)
{
    set(300.0f, 2.0f, 0.0f, 0.0f, 0.0f, true);
    std::vector<float> left, right;
    for (int n = 0; n < 48000; ++n)
    {
        const auto f = osc->tickStereo();
        left.push_back(f.left);
        right.push_back(f.right);
    }
    EXPECT_NEAR(synthtest::zeroCrossingFrequency(left, rate), 300.0, 0.5);
    EXPECT_NEAR(synthtest::zeroCrossingFrequency(right, rate), 600.0, 0.5);
    EXPECT_EQ(osc->blendFade.lastOutput.right, right.back());

    // Blend fully to SUB: the right plays the saw at the main frequency, the left at the SUB frequency.
    set(300.0f, 2.0f, 0.0f, 1.0f, 0.0f, true);
    left.clear();
    right.clear();
    for (int n = 0; n < 48000; ++n)
    {
        const auto f = osc->tickStereo();
        left.push_back(f.left);
        right.push_back(f.right);
    }
    // A saw spanning -0.5 to 0.5 has a fundamental of 1/pi, about 0.318.
    EXPECT_NEAR(synthtest::amplitudeAt(left, 600.0, rate), 1.0 / M_PI, 0.02);
    EXPECT_NEAR(synthtest::amplitudeAt(right, 300.0, rate), 1.0 / M_PI, 0.02);
}

TEST_F(ClassicFixture, SetPhaseAlignsEveryGenerator)
{
    set(440.0f, 1.0f, 0.0f, 0.0f, 0.0f, true);
    // Different pitches and waveforms have moved the generators on before the phase is set.
    for (int n = 0; n < 1234; ++n)
        osc->tickStereo();
    osc->setPhase(0.25f);
    // One quarter cycle in each generator's own unit: 0.5 where a cycle spans 2, pi/2 in radians,
    // and 2^30 of a 32-bit accumulator.
    EXPECT_FLOAT_EQ(osc->mainSine.phase(), 0.5f);
    EXPECT_FLOAT_EQ(osc->stereoSine.phase(), 0.5f);
    EXPECT_FLOAT_EQ(osc->subSaw.phase(), 0.5f * gam::kPi);
    EXPECT_FLOAT_EQ(osc->stereoSquare.phase(), 0.5f * gam::kPi);
    EXPECT_EQ(osc->mainTriangle.phaseI(), 1u << 30);
    EXPECT_EQ(osc->stereoTriangle.phaseI(), 1u << 30);
    EXPECT_NEAR(osc->tick(), 1.0f, 1e-5f); // the sine's first sample at a quarter cycle
}

TEST_F(ClassicFixture, TriangleStaysBoundedDownToZeroHertz)
{
    set(440.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    // Set on the generator itself, after the update, so no later pitch calculation replaces the
    // zero.
    osc->mainTriangle.freq(0.0f);
    for (int n = 0; n < 10000; ++n)
    {
        const float v = osc->tick();
        ASSERT_TRUE(std::isfinite(v));
        ASSERT_LE(std::fabs(v), 1.01f);
    }
}

// 15000 x 2 = 30000 Hz lies above the 24000 Hz limit. The middle saw/square setting brings both
// SUB generators into play.
TEST_F(ClassicFixture, SubAboveHalfTheRateFallsSilent)
{
    set(15000.0f, 2.0f, 0.0f, 1.0f, 0.5f);
    for (int n = 0; n < 48000; ++n)
        osc->tick();
    EXPECT_EQ(osc->subSaw.amplitude, 0.0f);
    EXPECT_EQ(osc->subSquare.peakValue, 0.0f);
    EXPECT_LT(std::fabs(osc->tick()), 1e-6f);
}

TEST(QMOscClassic, TextsAndFlags)
{
    QMOscClassic osc;
    const char* labels[] = {"TUNE", "SUB", "SIN TRI", "BLEND", "SAW SQR"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(osc.controlLabels[static_cast<size_t>(i)], labels[i]);
    EXPECT_STREQ(osc.controlHelp[0], "Primary tune control for this oscillator.");
    EXPECT_STREQ(osc.controlHelp[3], "Crossfades between the primary oscillator and the SUB oscillator.");
    EXPECT_TRUE(osc.centredControls[0] && osc.centredControls[1] && osc.centredControls[2] &&
                osc.centredControls[3]);
    EXPECT_TRUE(osc.supportsUnison);
    // Only the first 20 characters are compared, so the rest of the description may change freely.
    EXPECT_EQ(std::strncmp(osc.modeDescription, "This mode covers all", 20), 0);
}

} // namespace
