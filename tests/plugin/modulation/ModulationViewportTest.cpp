/*
 * Checks how a viewport over wide content shows it and what it does with wheel turns. One
 * processor serves the whole suite, because the viewport is built with its modulation manager,
 * while each test gets a new viewport over 2000 px of content. The viewport sits inside a
 * recording parent, so a turn that it passes on is counted there, and one that it uses shows as a
 * changed view position.
 */
#include "modulation/ModulationManager.h"
#include "modulation/ModulationViewport.h"
#include "processor/ZeziAudioProcessor.h"
#include "plugin/gui/controls/ControlBindingHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Notes wheel turns that reach it, as the row's parent would.
struct WheelRecorder : juce::Component
{
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++turns; }
    int turns = 0;
};

using controls_test::wheel;

juce::MouseEvent eventOn(juce::Component& c, juce::ModifierKeys mods)
{
    return controls_test::mouseEvent(c, {10.0f, 10.0f}, mods);
}

class ModulationViewportTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { processor = std::make_unique<ZeziAudioProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }

    void SetUp() override
    {
        content.setSize(2000, 100);
        viewport = std::make_unique<ModulationViewport>(processor->modulationManager.get(), &content);
        parent.setSize(400, 108);
        parent.addAndMakeVisible(*viewport);
        // The height is the content's 100 px plus 8 px for the horizontal scroll bar, so nothing
        // is left to scroll vertically.
        viewport->setBounds(0, 0, 400, 108);
        viewport->setScrollBarsShown(false, true);
        // The view can start anywhere from 0 to 1600 (2000 - 400), so 500 leaves room to move
        // either way.
        viewport->setViewPosition(500, 0);
    }

    static inline std::unique_ptr<ZeziAudioProcessor> processor;
    WheelRecorder parent;
    juce::Component content;
    // Declared last so that it is destroyed first, while the content and parent it refers to still
    // exist.
    std::unique_ptr<ModulationViewport> viewport;
};
} // namespace

TEST_F(ModulationViewportTest, ShowsTheContentWithoutOwningItAndThinScrollBars)
{
    EXPECT_EQ(viewport->getScrollBarThickness(), 8);
    EXPECT_EQ(viewport->getViewedComponent(), &content);
    viewport.reset();
    EXPECT_EQ(content.getWidth(), 2000) << "content outlives the viewport";
}

TEST_F(ModulationViewportTest, WheelScrollsSidewaysOnlyAndHandsVerticalTurnsToTheParent)
{
    struct Case
    {
        const char* name;
        float dx, dy;
        bool shift;
        bool scrolls; // the view moved left (content towards the start)
        int parentTurns;
    };
    const Case cases[] = {
        {"horizontal wheel scrolls", 0.5f, 0.0f, false, true, 0},
        {"plain vertical wheel goes to the parent", 0.0f, 0.5f, false, false, 1},
        {"mostly vertical goes to the parent", 0.04f, 0.5f, false, false, 1},
        {"shift turns vertical into sideways", 0.0f, 0.5f, true, true, 0},
        {"shift keeps a horizontal delta", 0.5f, 0.0f, true, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one viewport and one counter, so both go back to their start values
        // first.
        viewport->setViewPosition(500, 0);
        parent.turns = 0;
        const auto mods =
            c.shift ? juce::ModifierKeys(juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        viewport->mouseWheelMove(eventOn(*viewport, mods), wheel(c.dx, c.dy));
        EXPECT_EQ(viewport->getViewPositionX() < 500, c.scrolls);
        EXPECT_EQ(viewport->getViewPositionY(), 0);
        EXPECT_EQ(parent.turns, c.parentTurns);
    }
}
