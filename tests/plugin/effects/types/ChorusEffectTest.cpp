// The Chorus: what FEEDBACK, DEPTH and RATE write into the core, the depth's per-update glide, and its
// comb sound.
#include "EffectTypesTestSupport.h"

#include "effects/types/ChorusEffect.h"
#include "gui/controls/QMRadioCombo.h"
#include "processor/parameters/QMParameterComboBox.h"

#include <cmath>

using namespace effects_test;

namespace
{
using ChorusFacts = RateFixture;
}

// Feedback is (2v - 1) * 0.9, so 0.75 gives 0.5 * 0.9 = 0.45. It stays below 1 in size at both
// knob ends, without which the combs would ring on for ever.
TEST_F(ChorusFacts, FeedbackMapsToBothCombsScaledByNineTenths)
{
    struct Case
    {
        float v, feedback;
    };
    const Case cases[] = {{0.5f, 0.0f}, {0.0f, -0.9f}, {1.0f, 0.9f}, {0.75f, 0.45f}};
    ChorusEffect chorus(nullptr, nullptr);
    for (const auto& c : cases)
    {
        set(*chorus.feedback, c.v);
        chorus.updateParameters();
        EXPECT_NEAR(chorus.core.leftComb.fbk(), c.feedback, 1e-6f) << c.v;
        EXPECT_NEAR(chorus.core.rightComb.fbk(), c.feedback, 1e-6f) << c.v;
        EXPECT_FLOAT_EQ(chorus.core.leftComb.ffd(), 0.9f) << "feed-forward stays";
    }
}

// The depth smoother moves one step per updateParameters and not per sample, so the length of the
// glide depends on how often updates come.
TEST_F(ChorusFacts, DepthGlidesOncePerUpdateAndRestartsFromZero)
{
    ChorusEffect chorus(nullptr, nullptr);
    // The constructor's update took the first step from 0 towards the default depth 1.
    const float first = chorus.core.depth.current;
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 1.0f);
    EXPECT_FLOAT_EQ(chorus.core.oscillator.amp(), first * ChorusEffect::depthSeconds);
    for (int i = 0; i < 1000; ++i)
        chorus.processStereoFrame({0.0f, 0.0f});
    EXPECT_FLOAT_EQ(chorus.core.depth.current, first) << "samples do not move the depth";
    // The sweep's amplitude is set from the smoothed depth in the same update, so this step also
    // widens the sweep.
    chorus.updateParameters();
    EXPECT_GT(chorus.core.depth.current, first) << "an update does";

    set(*chorus.depth, 0.0f);
    // Without the reset the next update would only glide part of the way down, and the amplitude
    // would not be exactly 0.
    chorus.reset(); // the smoother jumps to 0
    chorus.updateParameters();
    EXPECT_EQ(chorus.core.oscillator.amp(), 0.0f);
    chorus.processStereoFrame({0.0f, 0.0f});
    EXPECT_NEAR(chorus.core.leftComb.delay(), 0.0021, 1e-7) << "no sweep at DEPTH 0";
    EXPECT_NEAR(chorus.core.rightComb.delay(), 0.0021, 1e-7);

    set(*chorus.depth, 1.0f);
    chorus.updateParameters();
    // The oscillator's value is a complex number whose angle is the phase: a positive real part
    // with no imaginary part is phase 0.
    const auto v = chorus.core.oscillator.val;
    EXPECT_GT(v.real(), 0.0f) << "raising DEPTH restarts the sweep at phase 0";
    EXPECT_EQ(v.imag(), 0.0f);
}

TEST_F(ChorusFacts, LowRangeEndsAtFiveHertz)
{
    struct Case
    {
        int range;
        float v, hz;
    };
    // Low follows 5 * v squared, so 0.5 gives 1.25 Hz. High gives 1000 * 0.25 = 250 Hz, and item 3
    // gives note 63.
    const Case cases[] = {{0, 0.5f, 1.25f}, {0, 1.0f, 5.0f}, {2, 0.5f, 250.0f}, {3, 0.5f, 311.127f}};
    ChorusEffect chorus(nullptr, nullptr);
    for (const auto& c : cases)
    {
        chorus.range->getParameter()->setScaledValue((float)c.range, true);
        set(*chorus.rate, c.v);
        chorus.updateParameters();
        EXPECT_NEAR(chorus.core.oscillator.freq(), c.hz, c.hz * 1e-4f) << c.range << " " << c.v;
    }
}

TEST_F(ChorusFacts, StillSweepIsTheDirectSoundPlusOneCopyAfterTheBaseDelay)
{
    ChorusEffect chorus(nullptr, nullptr);
    set(*chorus.depth, 0.0f);
    set(*chorus.feedback, 0.5f);
    chorus.reset();
    chorus.updateParameters();
    std::vector<float> out;
    // A single impulse on the left only. With no sweep and no feedback, each later value comes
    // from the one delayed copy.
    for (int i = 0; i < 400; ++i)
        out.push_back(chorus.processStereoFrame({i == 0 ? 1.0f : 0.0f, 0.0f}).left);
    EXPECT_NEAR(out[0], 0.9f, 1e-6f);
    float late = 0.0f;
    int peak = 0;
    for (int i = 1; i < 400; ++i)
    {
        // The delay need not fall on a whole sample, so the copy may be spread over neighbours.
        // Adding up the samples counts it whole, where its peak alone could come out too low.
        late += out[(size_t)i];
        // The search starts at sample 0, so the copy has to be louder than the direct 0.9 to be
        // found at all.
        if (std::fabs(out[(size_t)i]) > std::fabs(out[(size_t)peak]))
            peak = i;
    }
    EXPECT_NEAR(late, 1.0f, 0.02f) << "one copy at unity, no feedback";
    EXPECT_NEAR(peak, 0.0021 * rate, 1.0);
}
