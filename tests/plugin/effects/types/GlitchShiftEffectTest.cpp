// The Glitch Shifter: GLITCH to pitch ratio, the delay times as clamped shifter windows, and the linked
// right channel stored without notifying anyone.
#include "EffectTypesTestSupport.h"

#include "effects/types/GlitchShiftEffect.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectLinkButton.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "modulation/EffectTempoSyncButton.h"

#include <cmath>

using namespace effects_test;

namespace
{
using GlitchFacts = RateFixture;

// Counts value callbacks; gesture callbacks are ignored because the test is about stored values.
struct NotificationCounter : juce::AudioProcessorParameter::Listener
{
    int count = 0;
    void parameterValueChanged(int, float) override { ++count; }
    void parameterGestureChanged(int, bool) override {}
};
} // namespace

TEST_F(GlitchFacts, GlitchMapsToARatioWithinAnOctave)
{
    // The right slider gets 1 - v, so one row checks both channels. The ratio is 2 to the power 2v
    // - 1: at v 0.75 that is 2^0.5, and the mirrored 0.25 gives 2^-0.5, its reciprocal.
    struct Case
    {
        float v, ratio;
    };
    const Case cases[] = {{0.5f, 1.0f},
                          {0.0f, 0.5f},
                          {1.0f, 2.0f},
                          {0.75f, std::sqrt(2.0f)},
                          {0.52f, std::pow(2.0f, 0.48f / 12.0f)}}; // not rounded to semitones
    GlitchShiftEffect g(nullptr, nullptr);
    // Unlinked, because a linked update would copy the left value over the mirrored right one.
    g.linkButton->getParameter()->setValue(0.0f);
    for (const auto& c : cases)
    {
        set(*g.glitchLeft, c.v);
        set(*g.glitchRight, 1.0f - c.v);
        g.updateParameters();
        EXPECT_NEAR(g.core.leftShifter.pitchRatio, c.ratio, 1e-4f) << c.v;
        EXPECT_NEAR(g.core.rightShifter.pitchRatio, 1.0f / c.ratio, 1e-4f) << c.v;
    }
}

TEST_F(GlitchFacts, DelayTimesBecomeWindowsHeldToAQuarterSecond)
{
    struct Case
    {
        float seconds, window;
    };
    // The knob law is seconds = 0.001 + 10 v^3, so the cube root below inverts it. For 0.5 s the
    // knob is about 0.368, and the window is then held to 0.25.
    const Case cases[] = {{0.1f, 0.1f}, {0.25f, 0.25f}, {0.5f, 0.25f}, {10.0f, 0.25f}, {0.001f, 0.001f}};
    GlitchShiftEffect g(nullptr, nullptr);
    // With tempo sync off the slider reads as plain seconds, which the inverse law relies on.
    g.tempoSyncButton->getParameter()->setValue(0.0f);
    for (const auto& c : cases)
    {
        set(*g.delaySlider, std::cbrt((c.seconds - 0.001f) / 10.0f));
        g.updateParameters();
        EXPECT_NEAR(g.core.leftShifter.windowSeconds, c.window, 1e-5f) << c.seconds;
        EXPECT_NEAR(g.core.rightShifter.windowSeconds, c.window, 1e-5f) << c.seconds;
    }
    // Item 2 of the link selector together with spread 0 drives the right time negative, so this
    // checks the lower clamp of 1 ms, where the table checked the upper one.
    g.link->getParameter()->setScaledValue(2.0f, true);
    set(*g.spreadSlider, 0.0f); // a right time far below zero
    g.updateParameters();
    EXPECT_NEAR(g.core.rightShifter.windowSeconds, 0.001f, 1e-7f);
}

TEST_F(GlitchFacts, LinkedRightIsStoredSilentlyAndShownWhenUnlinked)
{
    GlitchShiftEffect g(nullptr, nullptr);
    auto* right = g.glitchRight->getParameter();
    NotificationCounter counter;
    // The counter is attached before the left slider moves, so a notification from the linked
    // write in updateParameters would be counted.
    right->addListener(&counter);
    set(*g.glitchLeft, 0.8f);
    g.updateParameters();
    // Exact equality holds because the linked value is copied, not converted and converted back.
    EXPECT_EQ(right->getValue(), 0.8f);
    EXPECT_EQ(counter.count, 0) << "no host notification from the audio thread";
    EXPECT_NEAR(g.core.rightShifter.pitchRatio, g.core.leftShifter.pitchRatio, 1e-6f);
    g.refreshControls();
    EXPECT_FALSE(g.glitchRight->isVisible());
    // Unlinking is followed by refreshControls alone, with no updateParameters between, so the
    // right value checked below is what the linked update stored.
    g.linkButton->getParameter()->setValue(0.0f);
    g.refreshControls();
    EXPECT_TRUE(g.glitchRight->isVisible());
    EXPECT_EQ(right->getValue(), 0.8f) << "at the value it last received";
    // The counter is declared after the effect and so is destroyed first. Without this removal the
    // parameter would be left holding a pointer to a dead listener.
    right->removeListener(&counter);
}

TEST_F(GlitchFacts, OutputStaysFiniteAndBounded)
{
    GlitchShiftEffect g(nullptr, nullptr);
    set(*g.glitchLeft, 0.9f);
    set(*g.feedbackSlider, 0.9f);
    g.updateParameters();
    double energy = 0.0;
    // One second of a 300 Hz sine. The bound of 20 leaves room for feedback at 0.9 to build up
    // while still catching a runaway loop.
    for (int i = 0; i < (int)rate; ++i)
    {
        const float x = (float)std::sin(2.0 * M_PI * 300.0 * i / rate);
        const auto y = g.processStereoFrame({x, x});
        ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right));
        ASSERT_LT(std::fabs(y.left), 20.0f);
        energy += (double)y.left * y.left;
    }
    // Silence would pass the finite and bounded checks, so the summed energy has to show that
    // sound came out.
    EXPECT_GT(energy, 1.0) << "the shifted signal comes through";
}
