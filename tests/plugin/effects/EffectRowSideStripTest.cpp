/*
 * Exercises the strip at the left end of the effect row in both directions: its buttons and menu
 * commands acting on the frames, and edits or drags of frames changing the strip, along with its
 * layout and drawing. The fixture fills the row with three effects and takes the strip from the
 * row itself, so commands pass through the row's own wiring. Button changes that should act are
 * sent synchronously and can be checked on the next line, while those that only prepare or reset a
 * button send nothing.
 */
#include "EffectTestSupport.h"

#include "plugin/gui/GuiTestSupport.h"
#include "support/ImageRegions.h"

#include "modulation/ModulationManager.h"
#include "modulation/ModulationViewport.h"
#include "modulation/QMSideControls.h"
#include "processor/QMColourScheme.h"

#include <algorithm>
#include <functional>

using namespace effects_test;

// The effect row's own side strip: a real strip wired to the row.
class EffectSideStripFixture : public RowFixture
{
protected:
    void SetUp() override
    {
        RowFixture::SetUp();
        // The strip's expected bounds and the snapshot depend on the row having a definite size.
        row().setSize(1200, EffectRow::rowHeight);
        for (int t :
             {EffectTypeTable::basicFilter, EffectTypeTable::noiseGate, EffectTypeTable::ladderFilter})
            row().addEffectOfType(t);
        ASSERT_NE(row().getSideStrip(), nullptr);
    }
    void TearDown() override
    {
        // Without a notification this resets the buttons alone, so the collapse and lock states of
        // the row and its frames are undone by the calls below.
        strip().getDisableButton().setToggleState(false, juce::dontSendNotification);
        strip().getCollapseButton().setToggleState(false, juce::dontSendNotification);
        row().setAllMinimised(false);
        row().setMinimised(false);
        row().unlockAll();
    }

    static QMSideControls& strip() { return *row().getSideStrip(); }
    // Stops at the first frame that fails, and holds for an empty row. Passing a negated test asks
    // that no frame meets the condition, which is stronger than negating the result.
    static bool allFrames(const std::function<bool(EffectComponent&)>& test)
    {
        for (int i = 0; i < row().getNumFrames(); ++i)
            if (!test(*row().getFrame(i)))
                return false;
        return true;
    }
    // Looks at slider parameters alone; the parameters of an effect's buttons are not compared.
    static bool everyParameterLocked(bool locked)
    {
        return allFrames(
            [locked](EffectComponent& f)
            {
                for (auto* s : f.getEffect()->getSliders())
                    if (s->getParameter()->locked != locked)
                        return false;
                return true;
            });
    }
};

TEST_F(EffectSideStripFixture, TheRowHoldsAnFxStripLeftOfItsFrames)
{
    // A child of the row beside the viewport, so the frames never scroll over it.
    EXPECT_EQ(strip().getParentComponent(), &row());
    EXPECT_TRUE(strip().isVisible());
    EXPECT_EQ(strip().getBounds(), juce::Rectangle<int>(16, 5, 48, 128));
    EXPECT_EQ(strip().getLabel().getText(), "FX");
    ASSERT_NE(strip().getExpandButton(), nullptr);
    // In the strip's own coordinates: the top 32 of its 128 units, over the full width.
    EXPECT_EQ(strip().getExpandButton()->getBounds(), juce::Rectangle<int>(0, 0, 48, 32));
    EXPECT_EQ(strip().getDisableButton().getTooltip(),
              "Disable effects: This button enables or disables the effects on this row.");
    EXPECT_EQ(strip().getCollapseButton().getTooltip(),
              "Collapse effects: This button will collapse or expand all effects on the row.");
    // Scrolled further along, the first frame could lie left of the strip's edge in row
    // coordinates, so the comparison below needs the start position.
    row().getViewport().setViewPosition(0, 0);
    // The strip's right edge is 16 + 48 = 64, so the viewport may start at 64 but not before.
    EXPECT_LE(strip().getRight(), row().getViewport().getX());
    EXPECT_LT(strip().getRight(), row().getLocalPoint(row().getFrame(0), juce::Point<int>()).x);
}

TEST_F(EffectSideStripFixture, TheStripIsDrawnInTheRow)
{
    const auto* scheme = processor->modulationManager->colourScheme;
    ASSERT_NE(scheme, nullptr);
    const auto area = strip().getBounds();
    // Taken from the row rather than the strip, so it also shows anything the row draws there. At
    // scale 1 one pixel is one unit, which lets the probes use layout coordinates.
    const auto image = row().createComponentSnapshot(area, true, 1.0f);
    // Strip coordinates from here on.
    const auto background = scheme->backgroundColour();
    EXPECT_GT(probes::share(image, {6, 117, 36, 6}, background, 8), 0.9f) << "panel below the buttons";
    EXPECT_GT(probes::share(image, {4, 32, 40, 1}, scheme->foregroundColour(), 8), 0.9f) << "rule at 32";
    EXPECT_GT(probes::share(image, {4, 80, 40, 1}, scheme->foregroundColour(), 8), 0.9f) << "rule at 80";
    // The disable button's white dot, centred in its 48 x 48 square.
    EXPECT_GT(probes::share(image, {21, 53, 6, 6}, juce::Colours::white, 8), 0.9f) << "dot";
    // The square lies between the rules at 32 and 80, so its centre is (24, 56), the middle of the
    // probe above. This corner must not be white, or a fully white square would pass as a dot.
    EXPECT_LT(probes::share(image, {2, 36, 4, 4}, juce::Colours::white, 8), 0.1f) << "dot's corner";
    // "FX" in the label's grey over the top band.
    EXPECT_GT(probes::count(image, {0, 2, 48, 24}, juce::Colour(QMSideControls::labelGrey), 40), 10);
}

TEST_F(EffectSideStripFixture, TheStripsTogglesActOnEveryFrame)
{
    struct Case
    {
        const char* name;
        juce::Button& (*button)();
        std::function<bool(EffectComponent&)> whenOn;
    };
    const Case cases[] = {
        {"disable", []() -> juce::Button& { return strip().getDisableButton(); },
         [](EffectComponent& f)
         {
             // The power button works in reverse: toggled on means the effect is off.
             return f.getController().getPowerButton().getToggleState() && !f.getEffect()->isEnabled();
         }},
        {"collapse", []() -> juce::Button& { return strip().getCollapseButton(); },
         [](EffectComponent& f)
         {
             return f.isMinimised();
         }},
    };
    for (const auto& c : cases)
    {
        c.button().setToggleState(true, juce::sendNotificationSync);
        EXPECT_TRUE(allFrames(c.whenOn)) << c.name << " on";
        c.button().setToggleState(false, juce::sendNotificationSync);
        // Negated per frame, so a single frame left disabled or collapsed fails the case.
        EXPECT_TRUE(allFrames([&c](EffectComponent& f) { return !c.whenOn(f); })) << c.name << " off";
    }

    row().setMinimised(true);
    // Set to the opposite of its present state, because a JUCE button sends no notification when
    // the state does not change.
    strip().getExpandButton()->setToggleState(!strip().getExpandButton()->getToggleState(),
                                              juce::sendNotificationSync);
    EXPECT_FALSE(row().isMinimised()) << "the expand area opens a collapsed row";
}

TEST_F(EffectSideStripFixture, TheRowMenuRunsTheRowsCommands)
{
    using Item = QMSideControls::MenuItem;
    std::vector<Effect*> before;
    for (int i = 0; i < row().getNumFrames(); ++i)
        before.push_back(effectAt(i));

    // The result is handed over directly, so no popup menu has to open.
    strip().handleMenuResult(Item::lockItem);
    EXPECT_TRUE(everyParameterLocked(true));
    strip().handleMenuResult(Item::unlockItem);
    EXPECT_TRUE(everyParameterLocked(false));

    // A shuffle may happen to keep the order, so the check is that the effects are new objects,
    // not that they have moved.
    strip().handleMenuResult(Item::shuffleItem);
    ASSERT_EQ(row().getNumFrames(), 3);
    for (int i = 0; i < row().getNumFrames(); ++i)
        EXPECT_EQ(std::find(before.begin(), before.end(), effectAt(i)), before.end()) << "re-created " << i;

    // These steps build on each other: the copy must come before the clear to give the paste
    // something to restore. The row goes from 3 frames to 0, stays at 0, returns to 3 with the
    // paste and ends at 0 with the cut.
    strip().handleMenuResult(Item::copyItem);
    EXPECT_TRUE(row().canPasteRow());
    strip().handleMenuResult(Item::clearItem);
    EXPECT_EQ(row().getNumFrames(), 0);
    strip().handleMenuResult(Item::clearItem);
    EXPECT_EQ(row().getNumFrames(), 0) << "clearing an empty row does nothing";
    strip().handleMenuResult(Item::pasteItem);
    EXPECT_EQ(row().getNumFrames(), 3);
    strip().handleMenuResult(Item::cutItem);
    EXPECT_EQ(row().getNumFrames(), 0);
    EXPECT_TRUE(row().canPasteRow()) << "cut keeps the row on the clipboard";
}

TEST_F(EffectSideStripFixture, EditsOfOneFrameSwitchTheStripsTogglesOff)
{
    auto& disable = strip().getDisableButton();
    auto& collapse = strip().getCollapseButton();
    struct Case
    {
        const char* name;
        // A reference, so the case sets and reads the strip's real button.
        juce::Button& toggle;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"type change", disable,
         []
         {
             row().getFrame(0)->getController().changeEffectType(EffectTypeTable::combFilter);
         }},
        {"power on", disable,
         []
         {
             auto& power = row().getFrame(1)->getController().getPowerButton();
             // Switches the effect off and then on again, as the frame starts enabled and setting
             // the same state would notify nobody.
             power.setToggleState(true, juce::sendNotificationSync);
             power.setToggleState(false, juce::sendNotificationSync);
         }},
        {"frame expanded", collapse,
         []
         {
             auto& frame = *row().getFrame(2);
             auto& label = frame.getController().getTitleLabel();
             // Worked out anew for each click, since collapsing the frame may move its title. The
             // point is in frame coordinates because the event goes to the frame.
             const auto title = [&]
             {
                 return frame.getLocalPoint(&label, label.getLocalBounds().getCentre()).toFloat();
             };
             // The frame starts expanded, so the first double click collapses it and the second is
             // the expansion under test.
             frame.mouseDoubleClick(syntheticMouseEvent(frame, title(), leftButton(), 2));
             frame.mouseDoubleClick(syntheticMouseEvent(frame, title(), leftButton(), 2));
         }},
    };
    for (const auto& c : cases)
    {
        // Set silently, so the strip shows the toggle on while the frames stay as they were;
        // whatever switches it off again comes from the edit.
        c.toggle.setToggleState(true, juce::dontSendNotification);
        c.edit();
        EXPECT_FALSE(c.toggle.getToggleState()) << c.name;
    }
    EXPECT_FALSE(row().getFrame(2)->isMinimised());
    EXPECT_TRUE(allFrames([](EffectComponent& f) { return f.getEffect()->isEnabled(); }))
        << "switching the toggle off sent no notification";
}

TEST_F(EffectSideStripFixture, TheLabelDarkensWhileAFrameIsDragged)
{
    auto textColour = []
    {
        return strip().getLabel().findColour(juce::Label::textColourId);
    };
    EXPECT_EQ(textColour(), juce::Colour(QMSideControls::labelGrey));
    row().beginDrag();
    EXPECT_EQ(textColour(), juce::Colours::black);
    // Ends the drag that beginDrag opened, so the label is black only between the two calls and
    // must then return to grey.
    row().reorderEffect(row().getFrame(0));
    EXPECT_EQ(textColour(), juce::Colour(QMSideControls::labelGrey));
}
