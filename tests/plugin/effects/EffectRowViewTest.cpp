// The row as the editor shows it: where it sits, what a click on it reaches through the modulation row,
// and what it draws.
#include "EffectTestSupport.h"

#include "editor/ZeziAudioProcessorEditor.h"
#include "gui/controls/QMAddModuleButton.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationViewport.h"
#include "support/ImageRegions.h"
#include "support/MouseEvents.h"

using namespace effects_test;

TEST_F(RowFixture, TheEditorShowsTheRowBehindTheModulationRowAndClicksReachIt)
{
    row().resetRow();
    ZeziAudioProcessorEditor editor(*processor);
    editor.setVisible(true);
    EXPECT_EQ(row().getParentComponent(), &editor);
    EXPECT_EQ(row().getBounds(), juce::Rectangle<int>(0, 340, 1200, 154));
    EXPECT_EQ(editor.getIndexOfChildComponent(processor->modulationManager.get()),
              editor.getNumChildComponents() - 1)
        << "the modulation row stays front-most";

    auto& add = row().getAddButton();
    const auto centre = editor.getLocalPoint(&add, add.getLocalBounds().getCentre());
    EXPECT_EQ(editor.getComponentAt(centre), &add) << "the modulation row lets the click through";
    const auto frameCentre = editor.getLocalPoint(row().getFrame(0), juce::Point<int>(100, 60));
    EXPECT_TRUE(row().getFrame(0)->isParentOf(editor.getComponentAt(frameCentre)) ||
                editor.getComponentAt(frameCentre) == row().getFrame(0));

    // A plain click on "+" adds a Basic Filter.
    add.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    ASSERT_EQ(row().getNumFrames(), 2);
    EXPECT_EQ(effectAt(1)->getId(), "basicFilter");

    // A double click on the title collapses the frame, a second one expands it.
    auto* frame = row().getFrame(1);
    auto& title = frame->getController().getTitleLabel();
    const auto onTitle = title.getLocalBounds().getCentre().toFloat();
    const int wide = frame->getWidth();
    frame->mouseDoubleClick(syntheticMouseEvent(title, onTitle, {}, 2));
    EXPECT_TRUE(frame->isMinimised());
    EXPECT_LT(frame->getWidth(), wide);
    EXPECT_GE(frame->getWidth(), 37);
    frame->mouseDoubleClick(syntheticMouseEvent(title, onTitle, {}, 2));
    EXPECT_EQ(frame->getWidth(), wide);

    // The power button switches the effect off and greys the frame's controls.
    frame->getController().getPowerButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_FALSE(effectAt(1)->isEnabled());
    EXPECT_EQ(frame->findColour(juce::Slider::rotarySliderFillColourId).getARGB(), 0xff555555u);

    const auto image = row().createComponentSnapshot(row().getLocalBounds());
    const auto bounds = frame->getBounds().translated(-row().getViewport().getViewPositionX(), 0);
    EXPECT_GT(probes::share(image, {bounds.getX() + 8, bounds.getY() + 40, 8, 60},
                            processor->colourScheme.backgroundColour(), 30),
              0.5f)
        << "the frame's panel";
}
