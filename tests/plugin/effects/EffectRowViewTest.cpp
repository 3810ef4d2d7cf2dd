// The row as the editor shows it: where it sits, what a click on it reaches through the modulation row,
// and what it draws.
#include "EffectTestSupport.h"

#include "editor/ZeziAudioProcessorEditor.h"
#include "gui/controls/QMAddModuleButton.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationViewport.h"
#include "support/ImageRegions.h"
#include "support/MouseEvents.h"
#include "support/FrontChild.h"

using namespace effects_test;

TEST_F(RowFixture, TheEditorShowsTheRowBehindTheModulationRowAndClicksReachIt)
{
    // Leaves the row with one frame, which is why the click on "+" below brings it to two and puts
    // the new one at index 1.
    row().resetRow();
    ZeziAudioProcessorEditor editor(*processor);
    editor.setVisible(true);
    EXPECT_EQ(row().getParentComponent(), &editor);
    EXPECT_EQ(row().getBounds(), juce::Rectangle<int>(0, 340, editor.getWidth(), 154));
    EXPECT_EQ(frontMostBesidesTips(editor), processor->modulationManager.get())
        << "the modulation row stays front-most";

    auto& add = row().getAddButton();
    // getComponentAt expects the editor's coordinates, so the button's centre is converted from
    // its own.
    const auto centre = editor.getLocalPoint(&add, add.getLocalBounds().getCentre());
    EXPECT_EQ(editor.getComponentAt(centre), &add) << "the modulation row lets the click through";
    const auto frameCentre = editor.getLocalPoint(row().getFrame(0), juce::Point<int>(100, 60));
    // The point may fall on one of the frame's controls or on its bare panel, and either shows
    // that the click got through.
    EXPECT_TRUE(row().getFrame(0)->isParentOf(editor.getComponentAt(frameCentre)) ||
                editor.getComponentAt(frameCentre) == row().getFrame(0));

    // A plain click on "+" adds a Basic Filter.
    add.triggerClick();
    // triggerClick posts a message and returns, so the click takes effect when the message loop
    // runs.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    ASSERT_EQ(row().getNumFrames(), 2);
    EXPECT_EQ(effectAt(1)->getId(), "basicFilter");

    // A double click on the title collapses the frame, a second one expands it.
    auto* frame = row().getFrame(1);
    auto& title = frame->getController().getTitleLabel();
    // Worked out anew at each call, because the title's size changes when the frame collapses.
    const auto onTitle = [&title]
    {
        return title.getLocalBounds().getCentre().toFloat();
    };
    const int wide = frame->getWidth();
    frame->mouseDoubleClick(syntheticMouseEvent(title, onTitle(), {}, 2));
    EXPECT_TRUE(frame->isMinimised());
    EXPECT_LT(frame->getWidth(), wide);
    EXPECT_GE(frame->getWidth(), 37);
    // The collapsed title is shorter: the second click lands on it where it is now.
    frame->mouseDoubleClick(syntheticMouseEvent(title, onTitle(), {}, 2));
    EXPECT_EQ(frame->getWidth(), wide);

    // The power button switches the effect off and greys the frame's controls.
    frame->getController().getPowerButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_FALSE(effectAt(1)->isEnabled());
    EXPECT_EQ(frame->findColour(juce::Slider::rotarySliderFillColourId).getARGB(), 0xff555555u);

    const auto image = row().createComponentSnapshot(row().getLocalBounds());
    // The frame's bounds belong to the scrolled content, while the snapshot shows the row: a frame
    // at 300 in a view scrolled by 100 appears at 200.
    const auto bounds = frame->getBounds().translated(-row().getViewport().getViewPositionX(), 0);
    const auto& scheme = processor->colourScheme;
    // If the two colours were equal, the probes below could not tell the panel from its header
    // line.
    ASSERT_NE(scheme.panelBackground, scheme.backgroundColour());
    EXPECT_GT(
        probes::share(image, {bounds.getX() + 8, bounds.getY() + 40, 8, 60}, scheme.panelBackground, 30),
        0.5f)
        << "the frame's panel in the scheme's panel colour";
    EXPECT_GT(
        probes::share(image, {bounds.getX() + 150, bounds.getY() + 32, 40, 1}, scheme.backgroundColour(), 30),
        0.8f)
        << "its header line in the scheme's background colour";
}

TEST_F(RowFixture, TitlePressesDragCollapseAndExpand)
{
    row().setSize(1200, 154);
    for (int t : {21, 22})
        row().addEffectOfType(t);
    auto* frame = row().getFrame(0);
    auto& title = frame->getController().getTitleLabel();
    // A point on the title, used for the presses and as the start from which the drags are
    // measured.
    const juce::Point<float> at(20.0f, 10.0f);

    const auto ctrlAlt =
        juce::ModifierKeys(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
    frame->mouseDown(syntheticMouseEvent(title, at, ctrlAlt));
    EXPECT_FALSE(frame->isDragging()) << "a press with Ctrl and Alt is ignored";

    const auto start = frame->getPosition();
    frame->mouseDown(syntheticMouseEvent(title, at, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE(frame->isDragging());
    // The pointer goes 30 right and 20 down; the frame must follow the 30 and drop the 20.
    frame->mouseDrag(syntheticMouseEvent(title, at + juce::Point<float>(30.0f, 20.0f),
                                         juce::ModifierKeys::leftButtonModifier, 1, at));
    EXPECT_EQ(frame->getPosition(), start + juce::Point<int>(30, 0))
        << "a drag moves the frame sideways only";
    // A frame is at least 200 wide with a gap of 16 to the next, so 30 px is too little to change
    // places, and the release puts the frame back at its start.
    frame->mouseUp(syntheticMouseEvent(title, at + juce::Point<float>(30.0f, 20.0f), {}, 1, at));
    EXPECT_FALSE(frame->isDragging());
    EXPECT_EQ(row().getFrame(0), frame) << "not past the next slot: the order stays";
    EXPECT_EQ(frame->getPosition(), start);

    row().setMinimised(true);
    EXPECT_EQ(frame->getHeight(), 70);
    // The two presses differ in how far the pointer has moved at release: 6 px counts as a drag
    // and 2 px still as a click, so the limit lies between them.
    frame->mouseDown(syntheticMouseEvent(title, at, juce::ModifierKeys::leftButtonModifier));
    frame->mouseUp(syntheticMouseEvent(title, at + juce::Point<float>(6.0f, 0.0f), {}, 1, at));
    EXPECT_TRUE(row().isMinimised()) << "moved 6 px: no expand";
    // The first release left the row minimised, so this one starts from the same state and its
    // shorter distance makes the difference.
    frame->mouseDown(syntheticMouseEvent(title, at, juce::ModifierKeys::leftButtonModifier));
    frame->mouseUp(syntheticMouseEvent(title, at + juce::Point<float>(2.0f, 0.0f), {}, 1, at));
    EXPECT_FALSE(row().isMinimised()) << "a click on a collapsed row's title expands it";
    EXPECT_EQ(frame->getHeight(), 144);
}
