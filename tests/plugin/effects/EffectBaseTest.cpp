/*
 * Pins down what effects inherit from their base: the fader law, the crossfade between bypass and
 * processing, resets, panel layout, the icon and the headroom shared along a row. The audio tests
 * use an effect that inverts its input, so the output tells at once how far a fade has gone: +0.5
 * is dry, 0 is half-way and -0.5 is fully processed. Switching moves the routine through a
 * crossfade to direct or bypass, and the tests count samples because that state advances with
 * processing. The headroom test uses a subclass that merely declares a wet peak, without its
 * signal growing any louder.
 */
#include "EffectTestSupport.h"

#include "gui/EffectMeter.h"
#include "modulation/ModulationButton.h"

#include <cmath>

using namespace effects_test;

namespace
{
constexpr int fadeSamples = (int)(Effect::crossfadeSeconds * rate);

struct EffectBase : ::testing::Test
{
    // Declared before effect, so it is in force when the effect is constructed and still there
    // when it is destroyed.
    RateScope scope;
    InvertingEffect effect;
    // The output gain glides from 1 to the fader's target; these tests keep it at 1.
    StereoFrame step(float x = 0.5f) { return effect.processStereo({x, x}); }
};
} // namespace

TEST(EffectFader, LawGivesUnityAtTheDefaultAndPlusNineAtTheTop)
{
    struct Case
    {
        double fader;
        float gain;
    };
    // The fader runs from -71 dB at 0 to +9 dB at 1, so its bottom is a very small gain and not
    // silence. A straight line in decibels would put 0.8 at -7 dB; the law bends to reach 0 dB
    // there. A value that is not a number falls back to unity, and 5 is clamped to the top.
    const Case cases[] = {
        {0.8, 1.0f},          {1.0, std::pow(10.0f, 9.0f / 20.0f)}, {0.0, std::pow(10.0f, -71.0f / 20.0f)},
        {std::nan(""), 1.0f}, {5.0, std::pow(10.0f, 9.0f / 20.0f)},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Effect::faderGain(c.fader), c.gain) << c.fader;
    // The comparison above tolerates a few units of rounding; at the default the gain must be
    // exactly 1, so that an untouched fader leaves samples unaltered.
    EXPECT_EQ(Effect::faderGain(0.8), 1.0f) << "exactly unity";
}

TEST_F(EffectBase, ANewEffectFadesFromDryToProcessedInATwoTenthsSecondRamp)
{
    EXPECT_EQ(effect.getRoutine(), Effect::Routine::crossfade);
    EXPECT_NEAR(step().left, 0.5f, 1e-3f) << "the first sample is the input";
    // The step above was sample 0, so the loop ends one short of the middle and the next checked
    // step is sample fadeSamples / 2.
    for (int i = 1; i < fadeSamples / 2; ++i)
        step();
    // The output is 0.5 (1 - t) - 0.5 t, which is zero at t = 0.5.
    EXPECT_NEAR(step().left, 0.0f, 0.01f) << "half-way, the inverted and the dry signal cancel";
    for (int i = fadeSamples / 2 + 1; i < fadeSamples; ++i)
        step();
    EXPECT_NEAR(step().left, -0.5f, 1e-4f);
    EXPECT_EQ(effect.getRoutine(), Effect::Routine::direct);
}

TEST_F(EffectBase, SwitchingOffFadesBackReversesMidFadeAndBypassKeepsTheFader)
{
    // Starts from the fully processed state, so the fade out begins at -0.5.
    effect.setActiveImmediately(true);
    effect.setActive(false);
    for (int i = 0; i < fadeSamples / 4; ++i)
        step();
    const float quarter = step().left;
    // A quarter of the way from -0.5 to +0.5 is -0.5 + 0.25 = -0.25.
    EXPECT_NEAR(quarter, -0.25f, 0.01f) << "a quarter of the way back towards the input";
    effect.setActive(true);
    EXPECT_NEAR(step().left, quarter, 0.01f) << "the way back starts where the fade stood";
    for (int i = 0; i < fadeSamples; ++i)
        step();
    EXPECT_EQ(effect.getRoutine(), Effect::Routine::direct);

    effect.setActive(false);
    // Runs slightly longer than the fade, since the routine changes in the course of processing a
    // sample.
    for (int i = 0; i < fadeSamples + 2; ++i)
        step();
    EXPECT_EQ(effect.getRoutine(), Effect::Routine::bypass);
    EXPECT_TRUE(effect.isReadyForRemoval());
    // Removal needs the effect to be bypassed and also not kept; the bypass alone was enough just
    // above.
    effect.setKeep(true);
    EXPECT_FALSE(effect.isReadyForRemoval()) << "a switched-off effect the frame keeps";

    effect.getOutputMeter().setValue(1.0, juce::sendNotificationSync);
    effect.updateParameters();
    // The output gain normally glides to the fader's target. The very next sample is checked, so
    // the reset has to land the gain at once: 0.5 x 2.818 = 1.409.
    effect.reset();
    EXPECT_NEAR(step().left, 0.5f * std::pow(10.0f, 9.0f / 20.0f), 1e-4f)
        << "bypassed, the fader still applies";
}

TEST_F(EffectBase, ResetEndsACrossfadeAtTheEnabledStateAndRequestsWaitForTheNextSample)
{
    effect.setActive(true);
    step();
    effect.requestReset();
    EXPECT_EQ(effect.getRoutine(), Effect::Routine::crossfade) << "nothing happens before the next sample";
    // One sample into the fade the output would still be close to +0.5; -0.5 shows that the reset
    // ran before this sample was processed.
    EXPECT_NEAR(step().left, -0.5f, 1e-5f);
    EXPECT_EQ(effect.getRoutine(), Effect::Routine::direct);
}

TEST_F(EffectBase, MixSliderStaysLastAndTheNarrowPanelIsTwoHundredWide)
{
    EXPECT_EQ(effect.layoutList.back(), &effect.getMixSlider());
    EXPECT_EQ(effect.getWidth(), Effect::minimumExpandedWidth);
    // Puts the meter's right-hand edge at x = 197 for a meter that is meterWidth wide.
    EXPECT_EQ(effect.getOutputMeter().getX(), 197 - Effect::meterWidth);
    EXPECT_EQ(effect.getMixSlider().getParameter()->xmlKey, "DryWet");
}

TEST_F(EffectBase, ResetToDefaultsPutsTheFaderAtUnityAndResetsLockedControls)
{
    auto* mix = effect.getMixSlider().getParameter();
    mix->setValue(0.2f);
    // Locked controls are covered on purpose: a lock does not keep a value through
    // resetToDefaults().
    effect.setAllLocked(true);
    effect.getOutputMeter().setValue(0.1, juce::sendNotificationSync);
    effect.resetToDefaults();
    EXPECT_EQ(mix->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(effect.getFaderValue(), 0.8f);
}

TEST_F(EffectBase, TheIconSawtoothPassesItsPoints)
{
    // y = 80 - ((int(x + 25) mod 48) x 1.2): the stroke covers each point, not the space beside it.
    struct Case
    {
        int x;
        float y;
        bool onRamp; // else at the drop, which the stroke crosses top to bottom
    };
    // Worked from the formula: x = 10 gives 35 x 1.2 = 42, so y = 38. At x = 22 the tooth is at
    // its highest, 80 - 47 x 1.2 = 23.6, and at x = 23 the remainder wraps to 0, so y drops to 80.
    const Case cases[] = {
        {10, 38.0f, true}, {22, 23.6f, false}, {23, 80.0f, false}, {50, 80.0f - 27.0f * 1.2f, true}};
    const auto icon = effect.createIcon(juce::Colours::white);
    auto coverage = [&](int x, int y)
    {
        int on = 0;
        // Looks at three pixels in a column, which allows for rounding y and for the soft edges of
        // the stroke.
        for (int dy = -1; dy <= 1; ++dy)
            on += icon.getPixelAt(x, y + dy).getAlpha() > 100 ? 1 : 0;
        return on;
    };
    for (const auto& c : cases)
    {
        const int y = juce::roundToInt(c.y);
        EXPECT_GE(coverage(c.x, y), 2) << c.x;
        // Points at the drop are left out because the near-vertical stroke there also covers the
        // pixels 12 away.
        if (c.onRamp)
        {
            EXPECT_EQ(coverage(c.x, y + 12 < 100 ? y + 12 : y - 12), 0)
                << c.x << " is clear away from the line";
        }
    }
    EXPECT_EQ(icon.getPixelAt(60, 5).getAlpha(), 0) << "transparent outside the stroke";
}

TEST_F(EffectBase, TheIconIsTheCommonSawtooth)
{
    const auto icon = effect.createIcon(juce::Colours::red);
    EXPECT_EQ(icon.getWidth(), 100);
    EXPECT_GT(icon.getPixelAt(0, 50).getAlpha(), 100) << "the path starts at (0, 50)";
    int red = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            red += icon.getPixelAt(x, y).getAlpha() > 100 ? 1 : 0;
    // Of 10000 pixels, between 300 and 2000 means a line was drawn: neither an almost empty image
    // nor a filled shape.
    EXPECT_GT(red, 300);
    EXPECT_LT(red, 2000);
}

namespace
{
// An effect whose wet signal it declares louder than its input by a given peak gain.
class LoudEffect : public InvertingEffect
{
public:
    using Effect::getHeadroomScale;
    using Effect::setWetPeak;
};
} // namespace

TEST(EffectHeadroom, TheRowsEffectsShareOneHeadroomWhileTheyAreOn)
{
    struct Case
    {
        float before;
        bool equalGain;
        float mix, peak, scale, after;
    };
    // Reach: linear law (1 - m) + m x peak; equal-gain law min(1, 2 - 2m) + min(1, 2m) x peak. The effect
    // passes on before x reach x scale, and its scale keeps that within 1.9 (or at what came in, when the
    // effects before already took it all). What came in is never counted below 1.
    const Case cases[] = {
        {1.0f, false, 1.0f, 1.9f, 1.0f, 1.9f},        {1.0f, false, 1.0f, 3.8f, 0.5f, 1.9f},
        {1.0f, false, 0.5f, 4.8f, 1.9f / 2.9f, 1.9f}, {1.0f, false, 0.3f, 1.0f, 1.0f, 1.0f},
        {1.0f, false, 1.0f, 0.0f, 1.0f, 1.0f},        {1.0f, true, 0.5f, 1.0f, 0.95f, 1.9f},
        {1.0f, true, 0.25f, 1.0f, 1.0f, 1.5f},        {1.0f, true, 0.5f, 8.0f, 1.9f / 9.0f, 1.9f},
        {1.0f, true, 0.0f, 8.0f, 1.0f, 1.0f},         {1.9f, true, 0.25f, 1.0f, 1.0f / 1.5f, 1.9f},
        {1.5f, false, 1.0f, 1.9f, 1.0f / 1.5f, 1.9f}, {0.5f, false, 1.0f, 1.9f, 1.0f, 1.9f},
    };
    RateScope scope;
    for (const auto& c : cases)
    {
        // A new effect for each row, so no reach or peak carries over from the one before.
        LoudEffect effect;
        effect.getDryWet().equalGain = c.equalGain;
        effect.getMixSlider().getParameter()->setValue(c.mix);
        effect.setReachBefore(c.before);
        effect.setWetPeak(c.peak);
        const auto label = testing::Message()
                           << c.before << " " << c.equalGain << " " << c.mix << " " << c.peak;
        // Two rows traced: mix 0.5 with peak 4.8 reaches 0.5 + 2.4 = 2.9, so the scale is 1.9 /
        // 2.9. With 1.5 coming in and a peak of 1.9, the product is 2.85, so the scale is 1.9 /
        // 2.85 = 1 / 1.5.
        EXPECT_FLOAT_EQ(effect.getHeadroomScale(), c.scale) << label;
        EXPECT_FLOAT_EQ(effect.getReachAfter(), c.after) << label;
    }

    LoudEffect effect;
    effect.setWetPeak(2.0f);
    effect.reset();
    effect.setActiveImmediately(true);
    effect.reset();
    // At the default, fully wet mix a declared peak of 2 gives a scale of 1.9 / 2 = 0.95, so the
    // inverted 0.5 comes out as -0.475.
    EXPECT_NEAR(effect.processStereo({0.5f, 0.5f}).left, -0.5f * 0.95f, 1e-6f)
        << "on: the wet but for what passes the row's headroom";
    // The declared peak stays set, so this also shows that a bypassed effect does not scale its
    // input.
    effect.setActiveImmediately(false);
    effect.reset();
    EXPECT_NEAR(effect.processStereo({0.5f, 0.5f}).left, 0.5f, 1e-6f) << "bypassed: the input whole";
}
