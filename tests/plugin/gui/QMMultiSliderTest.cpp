// The step bars: values from mouse and wheel, the host signal, and the bars, markers and centre line.
#include "plugin/gui/GuiTestSupport.h"

#include "gui/QMMultiSlider.h"
#include "modulation/ModulationManager.h"
#include "processor/parameters/QMParameter.h"
#include "support/DrawingProbes.h"
#include "support/ImageRegions.h"

#include <gtest/gtest.h>

namespace
{
class MultiSliderFixture : public ::testing::Test
{
protected:
    // processor is declared before bars because bars takes a raw pointer from it: members are
    // destroyed in reverse order, so bars goes first.
    ZeziAudioProcessor processor;
    QMMultiSlider bars{processor.modulationManager.get()};

    float value(int step) { return bars.getValues()[(size_t)step].load(); }

    // The arguments run deltaY, deltaX, the reverse of MouseWheelDetails, which takes deltaX
    // first.
    void wheel(float x, float deltaY, float deltaX = 0.0f, bool reversed = false,
               juce::ModifierKeys mods = {})
    {
        juce::MouseWheelDetails details{deltaX, deltaY, reversed, false, false};
        bars.mouseWheelMove(syntheticMouseEvent(bars, {x, 40.0f}, mods), details);
    }
};

struct Click
{
    float x, y;
    bool alt;
    int step;
    float expected;
};
} // namespace

TEST_F(MultiSliderFixture, StartsAtHalfWithItsSize)
{
    EXPECT_EQ(bars.getWidth(), 145);
    EXPECT_EQ(bars.getHeight(), 80);
    EXPECT_EQ(bars.getBarHeight(), 68);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(value(i), 0.5f);
}

TEST_F(MultiSliderFixture, StepUnderThePointer)
{
    // Each step is 9 px wide: 8 / 9 is step 0 and 143 / 9 is step 15. From 16 * 9 = 144 on the
    // answer is -1, while a point left of the component still counts as step 0.
    const std::vector<std::pair<int, int>> cases{{-5, 0},   {0, 0},    {8, 0},   {9, 1},
                                                 {143, 15}, {144, -1}, {150, -1}};
    for (const auto& [x, step] : cases)
        EXPECT_EQ(QMMultiSlider::stepAt(x), step) << x;
}

TEST_F(MultiSliderFixture, ClicksSetTheStepFromTheHeight)
{
    // The bars run from y = 12 down to y = 80, so y = 46 gives (80 - 46) / 68 = 0.5. Heights past
    // either end are held at 1 or 0. With alt down the step goes to 0.5 whatever the height.
    const std::vector<Click> clicks{{3.0f, 12.0f, false, 0, 1.0f},   {12.0f, 80.0f, false, 1, 0.0f},
                                    {12.0f, 46.0f, false, 1, 0.5f},  {30.0f, 0.0f, false, 3, 1.0f},
                                    {30.0f, 200.0f, false, 3, 0.0f}, {140.0f, 20.0f, true, 15, 0.5f}};
    for (const auto& c : clicks)
    {
        // No row expects 0.25, so a click that does nothing can't pass.
        bars.getValues()[(size_t)c.step].store(0.25f);
        const auto mods = c.alt ? juce::ModifierKeys(juce::ModifierKeys::altModifier) : juce::ModifierKeys();
        bars.mouseDown(syntheticMouseEvent(bars, {c.x, c.y}, mods));
        EXPECT_FLOAT_EQ(value(c.step), c.expected) << c.x << "," << c.y;
    }
}

TEST_F(MultiSliderFixture, AClickBesideTheBarsChangesNothingButTellsTheHost)
{
    ASSERT_NE(processor.stateChangedParameter, nullptr);
    ParameterRecorder host(*processor.stateChangedParameter);
    bars.mouseDown(syntheticMouseEvent(bars, {150.0f, 20.0f}));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(value(i), 0.5f);
    // A press with no step under it still sends one whole state pulse. The drag that follows sends
    // a second one and picks its own step, 20 / 9 = 2.
    auto pulses = statePulseEvents();
    EXPECT_EQ(host.events, pulses);
    bars.mouseDrag(syntheticMouseEvent(bars, {20.0f, 12.0f}));
    EXPECT_EQ(value(2), 1.0f);
    const auto pulse = statePulseEvents();
    pulses.insert(pulses.end(), pulse.begin(), pulse.end());
    EXPECT_EQ(host.events, pulses);
}

TEST_F(MultiSliderFixture, WheelNudgesAtLeastOnePercentAndStopsAtTheEnds)
{
    ParameterRecorder host(*processor.stateChangedParameter);
    // A move of 0.001 is raised to the 0.01 minimum, so 0.5 becomes 0.51. The reversed flag turns
    // the later +0.1 into a drop from 0.31 to 0.21.
    wheel(3.0f, 0.001f);
    EXPECT_NEAR(value(0), 0.51f, 1e-6f);
    wheel(3.0f, -0.2f);
    EXPECT_NEAR(value(0), 0.31f, 1e-6f);
    wheel(3.0f, 0.1f, 0.0f, true);
    EXPECT_NEAR(value(0), 0.21f, 1e-6f);
    for (int i = 0; i < 10; ++i)
        wheel(12.0f, 0.5f);
    EXPECT_EQ(value(1), 1.0f);
    for (int i = 0; i < 10; ++i)
        wheel(12.0f, -0.5f);
    EXPECT_EQ(value(1), 0.0f);
    EXPECT_TRUE(host.events.empty());
}

TEST_F(MultiSliderFixture, WheelIgnoresRepeatsSidewaysMovesAndHeldButtons)
{
    juce::MouseWheelDetails details{0.0f, 0.1f, false, false, false};
    const auto event = syntheticMouseEvent(bars, {3.0f, 40.0f});
    // The same event passed twice counts once: 0.5 + 0.1 = 0.6, not 0.7.
    bars.mouseWheelMove(event, details);
    bars.mouseWheelMove(event, details);
    EXPECT_NEAR(value(0), 0.6f, 1e-6f);
    // The sideways part, 0.2, is larger than the vertical 0.1, so the move is dropped.
    wheel(3.0f, 0.1f, 0.2f);
    EXPECT_NEAR(value(0), 0.6f, 1e-6f);
    wheel(3.0f, 0.1f, 0.0f, false, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    EXPECT_NEAR(value(0), 0.6f, 1e-6f);
    // Step 0 was the last one changed, so finding it still at 0.6 below shows that a move right of
    // the bars isn't sent there.
    wheel(150.0f, 0.1f);
    // Left of the component the wheel keeps to the step it last changed.
    wheel(30.0f, 0.1f);
    wheel(-4.0f, 0.1f);
    EXPECT_NEAR(value(3), 0.7f, 1e-6f);
    EXPECT_NEAR(value(0), 0.6f, 1e-6f);
    wheel(3.0f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR(value(0), 0.6f, 1e-6f);
}

TEST_F(MultiSliderFixture, MarkersAndHalfAlphaOutsideTheWindow)
{
    // The window wraps round the ring: 14, 15, 0, 1. Bipolar is off so that a full bar covers the
    // sampled rows 30 to 59 instead of stopping at the centre line.
    bars.setStart(14);
    bars.setLength(4);
    bars.setBipolar(false);
    for (auto& v : bars.getValues())
        v.store(1.0f);
    bars.setColour(QMMultiSlider::currentColourId, juce::Colours::red);
    bars.reset();
    const auto image = probes::render(bars, juce::Colours::black);
    const auto barArea = [](int i)
    {
        return juce::Rectangle<int>(1 + 9 * i + 1, 30, 6, 30);
    };
    // Each area holds 6 * 30 = 180 pixels. Bars in the window are solid white, step 5 outside it
    // is white at half alpha over black, and step 14 is red because reset() put the playhead on
    // the start.
    EXPECT_GT(probes::count(image, barArea(15), juce::Colours::white, 10), 150);
    EXPECT_GT(probes::count(image, barArea(0), juce::Colours::white, 10), 150);
    EXPECT_GT(probes::count(image, barArea(5), juce::Colour(0xff808080), 12), 150);
    EXPECT_GT(probes::count(image, barArea(14), juce::Colours::red, 10), 150);
    // The start marker over step 14, the end marker over step 1, none over step 5.
    EXPECT_GT(probes::count(image, {1 + 9 * 14 + 2, 0, 5, 5}, juce::Colours::white, 120), 1);
    EXPECT_GT(probes::count(image, {1 + 9 * 1 + 2, 4, 5, 5}, juce::Colours::white, 120), 1);
    EXPECT_EQ(probes::count(image, {1 + 9 * 5, 0, 8, 9}, juce::Colours::white, 120), 0);
}

TEST_F(MultiSliderFixture, BipolarHalfDrawsOnlyTheCentreLine)
{
    const auto image = probes::render(bars, juce::Colours::black);
    // Row 46 is halfway between 12 and 80. A bar at 0.5 has no height there, so no white may show
    // above or below the line.
    EXPECT_GT(probes::count(image, {0, 46, 145, 1}, juce::Colour(0xff2f2f2f), 8), 120);
    EXPECT_EQ(probes::count(image, {20, 14, 100, 30}, juce::Colours::white, 60), 0);
    EXPECT_EQ(probes::count(image, {20, 50, 100, 28}, juce::Colours::white, 60), 0);
    bars.getValues()[3].store(0.0f);
    const auto low = probes::render(bars, juce::Colours::black);
    EXPECT_GT(probes::count(low, {1 + 27 + 1, 50, 6, 20}, juce::Colours::white, 10), 100);
}

TEST_F(MultiSliderFixture, ToleratesOddSizes)
{
    // The bars start 12 px down, so sizes 0 and 1 leave them no height, and turning the click into
    // a value must still give a finite number. The render passes if it returns.
    for (int size : {0, 1, 10000})
    {
        bars.setSize(size, size);
        bars.mouseDown(syntheticMouseEvent(bars, {3.0f, 3.0f}));
        EXPECT_TRUE(std::isfinite(value(0)));
        probes::render(bars);
    }
}
