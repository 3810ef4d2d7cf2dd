// The gate grid: its cells, clicks that switch gates and tell the host, the highlight that follows the
// playhead, and what the cells look like.
#include "plugin/gui/GuiTestSupport.h"

#include "gui/QMTriggerGrid.h"
#include "modulation/ModulationManager.h"
#include "processor/parameters/QMParameter.h"
#include "processor/QMColourScheme.h"
#include "support/DrawingProbes.h"
#include "support/ImageRegions.h"

#include <gtest/gtest.h>

namespace
{
class TriggerGridFixture : public ::testing::Test
{
protected:
    ZeziAudioProcessor processor;
    QMTriggerGrid grid{processor.modulationManager.get()};

    // Counting over all cells catches a highlight left behind: if the old step stayed lit after a
    // move, the total would be 2 although the new cell is correct.
    int highlighted() const
    {
        int n = 0;
        for (int i = 0; i < 16; ++i)
            n += grid.getCell(i).currentStepHighlight.load() ? 1 : 0;
        return n;
    }
};
} // namespace

TEST_F(TriggerGridFixture, SixteenNamedCellsRowByRow)
{
    EXPECT_EQ(grid.getWidth(), 76);
    EXPECT_EQ(grid.getHeight(), 76);
    for (int i = 0; i < 16; ++i)
    {
        auto& cell = grid.getCell(i);
        EXPECT_EQ(cell.getName(), "Button" + juce::String(i));
        // Cells fill a row before the next begins. Cell 6 is in column 2 of row 1, so it starts at
        // (38, 19); four cells of 19 px make the 76 px of the grid.
        EXPECT_EQ(cell.getBounds(), juce::Rectangle<int>(19 * (i % 4), 19 * (i / 4), 19, 19));
        EXPECT_EQ(cell.getParentComponent(), &grid);
    }
    EXPECT_TRUE(grid.getCell(0).currentStepHighlight.load());
    EXPECT_EQ(highlighted(), 1);
}

TEST_F(TriggerGridFixture, AClickSwitchesTheGateAndTellsTheHostOnce)
{
    ASSERT_NE(processor.stateChangedParameter, nullptr);
    // Delivers what construction may have left in the queue before the recorder attaches, so the
    // events compared below come from the click.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ParameterRecorder host(*processor.stateChangedParameter);
    // The synchronous notification runs the button's callbacks before the call returns, so gate
    // and host can be checked at once. The host's events are compared before the second toggle,
    // which would add its own.
    grid.getCell(5).setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(grid.getGates()[5].load());
    EXPECT_EQ(grid.gateAt(5), 1.0f);
    EXPECT_EQ(host.events, statePulseEvents());
    grid.getCell(5).setToggleState(false, juce::sendNotificationSync);
    EXPECT_FALSE(grid.getGates()[5].load());
}

TEST_F(TriggerGridFixture, TheHighlightFollowsThePlayhead)
{
    // Four advances from step 0 end on cell 4, the first of the second row.
    for (int i = 0; i < 4; ++i)
        grid.advance(false);
    EXPECT_TRUE(grid.getCell(4).currentStepHighlight.load());
    EXPECT_EQ(highlighted(), 1);
    for (int outside : {16, -1})
    {
        // 16 and -1 lie just outside the valid steps 0 to 15. They leave no cell lit, rather than
        // wrapping round or holding the previous one.
        grid.setCurrentStep(outside);
        EXPECT_EQ(highlighted(), 0);
    }
    EXPECT_EQ(grid.gateAt(16), 0.0f);
    EXPECT_EQ(grid.gateAt(-1), 0.0f);
}

TEST_F(TriggerGridFixture, CellsDrawOnOffAndHighlight)
{
    QMColourScheme scheme;
    scheme.outline = juce::Colour(0xfffefefe);
    scheme.accent = juce::Colour(0xffecc63b);
    // The skin keeps a pointer to this local scheme, while the grid belongs to the fixture and
    // outlives it. The pointer is therefore cleared at the end of the test.
    grid.getSkin().colourScheme = &scheme;
    grid.getGates()[1].store(true);
    grid.getGates()[0].store(false);
    grid.setCurrentStep(0);
    const auto image = probes::render(grid, juce::Colours::black);
    // Cell 0: highlighted and off, the outline disc round a dark inner disc.
    EXPECT_GT(probes::count(image, {1, 1, 3, 17}, scheme.outline, 30), 6);
    // The 5 by 5 square in the middle of the 19 px cell has 25 pixels, and more than 20 must
    // match, which leaves room for a few that differ.
    EXPECT_GT(probes::count(image, {7, 7, 5, 5}, juce::Colour(0xff4e4e4e), 30), 20);
    // Cell 1: on, the accent disc and no highlight.
    EXPECT_GT(probes::count(image, {19 + 7, 7, 5, 5}, scheme.accent, 30), 20);
    EXPECT_EQ(probes::count(image, {19 + 1, 1, 2, 17}, scheme.outline, 30), 0);
    // Cell 5: off and dark.
    EXPECT_GT(probes::count(image, {19 + 7, 19 + 7, 5, 5}, juce::Colour(0xff4e4e4e), 30), 20);
    // A step colour on the grid replaces the accent.
    grid.setColour(StepSeqButtonSkin::stepColourId, juce::Colours::blue);
    const auto blue = probes::render(grid, juce::Colours::black);
    EXPECT_GT(probes::count(blue, {19 + 7, 7, 5, 5}, juce::Colours::blue, 30), 20);
    grid.getSkin().colourScheme = nullptr;
}

TEST_F(TriggerGridFixture, HiddenVoiceDotsAskForARepaintOnlyOnChange)
{
    // Clears any request left from construction, so the next check sees only the effect of setting
    // the value the grid already has.
    grid.servicePendingRepaint();
    grid.setVoiceDotsHidden(false);
    EXPECT_FALSE(grid.isRepaintPending());
    grid.setVoiceDotsHidden(true);
    EXPECT_TRUE(grid.isRepaintPending());
}

TEST_F(TriggerGridFixture, ToleratesOddSizes)
{
    // Covers no area at all, a single pixel shared by four columns, and a size far above the
    // normal 76.
    for (int size : {0, 1, 10000})
    {
        grid.setSize(size, size);
        const auto image = probes::render(grid);
        EXPECT_GE(image.getWidth(), 1);
    }
}
