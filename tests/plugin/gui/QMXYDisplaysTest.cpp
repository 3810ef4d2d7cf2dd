// The XY scope and pad: the scope's ring and its two drawings, the pad's clamping, its drag and its
// drawing of the puck and the dot, at sizes down to nothing.
#include "gui/QMXYPad.h"
#include "gui/QMXYScope.h"
#include "modulation/ModulationManager.h"
#include "processor/ZeziAudioProcessor.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
class XYDisplays : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { processor = std::make_unique<ZeziAudioProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }
    static ModulationManager& row() { return *processor->modulationManager; }

    static juce::Image render(juce::Component& c)
    {
        juce::Image image(juce::Image::ARGB, juce::jmax(1, c.getWidth()), juce::jmax(1, c.getHeight()), true);
        juce::Graphics g(image);
        c.paintEntireComponent(g, false);
        return image;
    }
    // Mean of one channel over a small rectangle.
    static float mean(const juce::Image& image, juce::Rectangle<int> area, int channel)
    {
        float sum = 0.0f;
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x, ++n)
            {
                const auto c = image.getPixelAt(x, y);
                sum += channel == 0 ? c.getFloatRed() : (channel == 1 ? c.getFloatGreen() : c.getFloatBlue());
            }
        return n > 0 ? sum / (float)n : 0.0f;
    }

    static inline std::unique_ptr<ZeziAudioProcessor> processor;
};
} // namespace

TEST_F(XYDisplays, TheScopeRingWrapsAndKeepsTheOldestAtTheWriteIndex)
{
    QMXYScope scope(row());
    EXPECT_EQ(scope.getWriteIndex(), 0);
    EXPECT_TRUE(scope.isXYMode());
    for (int i = 0; i < QMXYScope::historyLength; ++i)
        scope.addPoint(i, -i);
    EXPECT_EQ(scope.getWriteIndex(), 0);
    EXPECT_EQ(scope.getHistoryX(0), 0.0);
    scope.addPoint(7.0, 8.0);
    EXPECT_EQ(scope.getWriteIndex(), 1);
    EXPECT_EQ(scope.getHistoryX(0), 7.0);
    EXPECT_EQ(scope.getHistoryY(299), -299.0);
}

TEST_F(XYDisplays, TheScopeReportsAChangeUntilItsHistoryHoldsOnePointOnly)
{
    QMXYScope scope(row());
    EXPECT_FALSE(scope.addPoint(0.0, 0.0)) << "a new scope holds zeros only";
    EXPECT_TRUE(scope.addPoint(0.5, 0.0)) << "a point that moved";
    // The moved point scrolls through the history: a change until every slot holds the same point.
    int changes = 0;
    for (int i = 0; i < 2 * QMXYScope::historyLength; ++i)
        changes += scope.addPoint(0.5, 0.0) ? 1 : 0;
    EXPECT_EQ(changes, QMXYScope::historyLength - 1);
    EXPECT_FALSE(scope.addPoint(0.5, 0.0));
    EXPECT_TRUE(scope.setXYMode(false)) << "the mode switched";
    EXPECT_FALSE(scope.setXYMode(false));
}

TEST_F(XYDisplays, TheScopeDrawsItsAxesAndTraces)
{
    QMXYScope scope(row());
    auto image = render(scope);
    // A new scope: the axes and a trace collapsed at the centre.
    EXPECT_NEAR(mean(image, {10, 10, 10, 10}, 0), 0x4e / 255.0f, 0.02f);
    EXPECT_LT(mean(image, {40, 5, 1, 10}, 0), 0x4e / 255.0f - 0.03f);

    // Time mode, X held at 1: the red line 2 px below the top.
    scope.setXYMode(false);
    for (int i = 0; i < QMXYScope::historyLength; ++i)
        scope.addPoint(1.0, 0.0);
    image = render(scope);
    EXPECT_GT(mean(image, {10, 1, 60, 2}, 0), mean(image, {10, 10, 60, 2}, 0) + 0.2f);

    // Values that are not finite or huge draw nothing wild.
    for (double v :
         {std::numeric_limits<double>::quiet_NaN(), 1.0e300, -std::numeric_limits<double>::infinity()})
        scope.addPoint(v, v);
    for (auto size : {0, 1, 10000})
    {
        scope.setSize(size, size == 10000 ? 80 : size);
        scope.setXYMode(size != 1);
        render(scope);
    }
}

TEST_F(XYDisplays, ThePadClampsAndDragsThePuck)
{
    QMXYPad pad(row());
    EXPECT_EQ(pad.getWidth(), QMXYPad::padSize);
    pad.setOffset(1.0f, 1.0f);
    EXPECT_EQ(pad.setPosition(0.5f, 0.5f), 1.0f);
    EXPECT_EQ(pad.getCurrentX(), 1.0f);
    EXPECT_EQ(pad.getOutputInvertedY(), 0.0f);

    pad.mouseDrag(syntheticMouseEvent(pad, {200.0f, -30.0f}));
    EXPECT_EQ(pad.getOffsetX(), 1.0f);
    EXPECT_EQ(pad.getOffsetY(), 0.0f);
    pad.mouseDown(syntheticMouseEvent(pad, {20.0f, 60.0f}));
    EXPECT_FLOAT_EQ(pad.getOffsetX(), 0.25f);
    EXPECT_FLOAT_EQ(pad.getOffsetY(), 0.75f);

    pad.setVoicePosition(3, -2.0f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(pad.getVoiceX(3), 0.0f);
    EXPECT_FLOAT_EQ(pad.getVoiceInvertedY(3), 0.25f);
    EXPECT_EQ(pad.getVoiceX(99), pad.getVoiceX(15)) << "voices beyond the table read the last";
}

TEST_F(XYDisplays, ThePadDrawsThePuckRingAndTheDot)
{
    QMXYPad pad(row());
    pad.setOffset(0.0f, 0.0f);
    pad.setPosition(1.0f, 1.0f);
    const auto image = render(pad);
    // The puck's white ring at the top left, the red dot at the bottom right.
    EXPECT_GT(mean(image, {1, 4, 2, 4}, 1), 0.9f);
    EXPECT_GT(mean(image, {72, 72, 2, 2}, 0), 0.9f);
    EXPECT_LT(mean(image, {72, 72, 2, 2}, 1), 0.1f);
    for (auto size : {0, 1, 10000})
    {
        pad.setSize(size, size == 10000 ? 80 : size);
        render(pad);
        pad.mouseDrag(syntheticMouseEvent(pad, {5.0f, 5.0f}));
        EXPECT_TRUE(std::isfinite(pad.getOffsetX()));
    }
}
