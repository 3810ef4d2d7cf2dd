/*
 * Checks the combo boxes that edit choice parameters, from the item list through the popup and
 * arrow buttons to the value and gestures a host sees. A popup result is held as a pending change
 * and written at the next refreshFromParameter, while an arrow click writes at once; without a
 * pending change or an open list, the same refresh copies the host's value into the box. Tests
 * attach a ParameterRecorder after the setup, so its events hold only what the action caused.
 * Layout, icon and arrow drawing are checked on bounds and rendered pixels, and the option box is
 * tested on its own without a processor.
 */
#include "plugin/gui/GuiTestSupport.h"

#include "gui/QMLookAndFeel.h"
#include "gui/controls/QMComboBoxLR_Large.h"
#include "gui/controls/QMOptionComboBox.h"
#include "gui/controls/QMRoundSVGComboBox.h"
#include "processor/options/QMComboBoxOption.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/parameters/ZeziParameterIndex.h"
#include "support/DrawingProbes.h"
#include "support/Gallery.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
namespace I = ZeziParameterIndex;

// A combo box kind that reports the plug-in wrapper a test names.
template <class Box> struct InWrapper : Box
{
    juce::String wrapperName;
    // An empty name falls through to the box's own answer, so the same type serves the cases that
    // name no wrapper.
    juce::String getWrapperName() const override
    {
        return wrapperName.isEmpty() ? Box::getWrapperName() : wrapperName;
    }
};

class ComboFixture : public ::testing::Test
{
protected:
    ZeziAudioProcessor processor;

    // The cast result is dereferenced unchecked, so the parameter at this index must be a choice
    // parameter. The tests rely on its eight items: item i has the value i / 7.
    QMParameterComboBox& mixMode()
    {
        return *dynamic_cast<QMParameterComboBox*>(processor.getParameterByIndex(I::mixMode));
    }

    // A choice parameter of the processor's kind with the given texts.
    std::unique_ptr<QMParameterComboBox> choices(const juce::StringArray& texts)
    {
        // The count passed on is at least 1 even for an empty list, while items itself stays
        // empty. That lets a test build a parameter that has no choices at all.
        auto p = std::make_unique<QMParameterComboBox>("Test Choice", 0.0f, juce::jmax(1, texts.size()),
                                                       "TestChoice");
        p->items = texts;
        p->owner = &processor;
        return p;
    }
};

// The three situations in which a write reaches the host differently: with gestures, not at all,
// or as a bare value.
enum class Mode
{
    automatable,
    notAutomatable,
    aax
};

const char* modeName(Mode m)
{
    return m == Mode::automatable ? "automatable" : m == Mode::notAutomatable ? "not automatable" : "AAX";
}
} // namespace

// Each way a combo box writes its parameter, under each wrapper and automation kind: begin, value and end
// as a host sees them.
TEST_F(ComboFixture, WritesReachTheHostWithTheGesturesEachKindAsks)
{
    // Pairs a box factory with one way of operating that box. Each action must move the selection
    // from item 1 to item 2, because the check below expects the same value from all of them.
    struct Action
    {
        const char* name;
        std::function<std::unique_ptr<QMComboBox>(const juce::String& wrapper)> make;
        std::function<void(QMComboBox&)> act;
    };
    // The tag carries the box type as a value, since the kinds differ only at compile time. The
    // result is a factory that builds that kind with the wrapper name filled in.
    const auto makeBox = [](auto tag)
    {
        return [](const juce::String& wrapper) -> std::unique_ptr<QMComboBox>
        {
            auto box = std::make_unique<InWrapper<typename decltype(tag)::type>>();
            box->wrapperName = wrapper;
            box->setSize(120, 20);
            return box;
        };
    };
    const std::vector<Action> actions = {
        {"choice at the next refresh", makeBox(std::type_identity<QMComboBox>{}),
         [](QMComboBox& b)
         {
             // Popup results are item IDs, which start at 1, so 3 means item index 2. Nothing is
             // written until the refresh on the next line.
             b.handlePopupResult(3);
             b.refreshFromParameter();
         }},
        {"right arrow", makeBox(std::type_identity<QMComboBoxLR>{}),
         [](QMComboBox& b)
         {
             dynamic_cast<QMComboBoxLR&>(b).rightButton->triggerClick();
         }},
        {"large right arrow", makeBox(std::type_identity<QMComboBoxLR_Large>{}),
         [](QMComboBox& b)
         {
             auto& large = dynamic_cast<QMComboBoxLR_Large&>(b);
             // Calls the handler directly with the image button, so this action does not wait for
             // a message as the click above does.
             large.buttonClicked(large.rightImageButton.get());
         }},
    };

    for (const auto& action : actions)
        for (const auto mode : {Mode::automatable, Mode::notAutomatable, Mode::aax})
        {
            SCOPED_TRACE(std::string(action.name) + ", " + modeName(mode));
            auto& p = mixMode();
            p.notAutomatable = mode == Mode::notAutomatable;
            p.setValue(1.0f / 7.0f); // item 1 of 8
            auto box = action.make(mode == Mode::aax ? "AAX" : "");
            box->setParameter(&p);
            // Without this starting point the step to item 2 would prove nothing about the action.
            ASSERT_EQ(box->getSelectedItemIndex(), 1);

            // Attached after setValue and setParameter, so the setup leaves no events in the list.
            ParameterRecorder host(p);
            action.act(*box);
            // Arrow clicks arrive through the button's own message.
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);

            const float written = 2.0f / 7.0f;
            EXPECT_NEAR(p.getValue(), written, 1e-6f);
            // Stays empty for the parameter that is not automatable: its value still changes, as
            // checked above, but the host is told nothing. Under AAX the value arrives without
            // begin and end.
            std::vector<std::string> expected;
            if (mode == Mode::automatable)
                expected = {"begin", valueEvent(written), "end"};
            else if (mode == Mode::aax)
                expected = {valueEvent(written)};
            EXPECT_EQ(host.events, expected);
            p.notAutomatable = false;
        }
}

// The value written is item index / (items - 1), with a safe value for one item and none without items.
TEST_F(ComboFixture, WrittenValueFollowsTheItemCount)
{
    struct Case
    {
        const char* name;
        juce::StringArray texts;
        int chosenId; // 0: keep the selection
        bool writes;
        float expected;
    };
    // With three items, ID 2 is index 1 and gives 1 / 2 = 0.5. A single item would divide by zero,
    // so it must give 0. In the last case ID 3 is only the second listed item, so the value is 1 /
    // 1 = 1.
    const std::vector<Case> cases = {
        {"three items, second", {"a", "b", "c"}, 2, true, 0.5f},
        {"two items, second", {"a", "b"}, 2, true, 1.0f},
        {"one item", {"a"}, 1, true, 0.0f},
        {"no items", {}, 0, false, 0.0f},
        {"only empty texts", {"", ""}, 0, false, 0.0f},
        {"empty text skipped: third text is the second item", {"a", "", "c"}, 3, true, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto p = choices(c.texts);
        p->setValue(0.0f);
        QMComboBox box;
        box.setParameter(p.get());
        ParameterRecorder host(*p);
        const float before = p->getValue();
        if (c.chosenId != 0)
            box.handlePopupResult(c.chosenId);
        else
            box.handlePopupResult(0);
        box.refreshFromParameter();
        // A write is expected with its full gesture even where the value stays the same, as for
        // the single item, which goes from 0 to 0.
        if (c.writes)
            EXPECT_EQ(host.events, (std::vector<std::string>{"begin", valueEvent(c.expected), "end"}));
        else
        {
            EXPECT_TRUE(host.events.empty());
            EXPECT_EQ(p->getValue(), before);
        }
    }
}

TEST_F(ComboFixture, ItemsSkipEmptyTextsAndKeepTheirChoiceIds)
{
    auto p = choices({"Saw", "", "Square", "Sine"});
    QMComboBox box;
    box.setParameter(p.get());
    ASSERT_EQ(box.getNumItems(), 3);
    // An ID is the text's position in the full list plus one, so the skipped second text leaves a
    // gap: 1, 3, 4. The item index counts only the listed items, which is why ID and index must
    // not be exchanged.
    EXPECT_EQ(box.getItemId(0), 1);
    EXPECT_EQ(box.getItemId(1), 3);
    EXPECT_EQ(box.getItemId(2), 4);
    EXPECT_EQ(box.getItemText(1), "Square");
    EXPECT_EQ(box.lastItemIndex, 2);
}

TEST_F(ComboFixture, ArrowsWrapAtBothEndsAndWriteNothingWithoutItems)
{
    struct Case
    {
        const char* name;
        int startIndex;
        bool left;
        int expectedIndex;
    };
    // With eight items the index runs from 0 to 7, and a step past either end comes out at the
    // other.
    const std::vector<Case> cases = {
        {"right from the last wraps to the first", 7, false, 0},
        {"left from the first wraps to the last", 0, true, 7},
        {"right in the middle", 3, false, 4},
        {"left in the middle", 3, true, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto& p = mixMode();
        p.setValue((float)c.startIndex / 7.0f);
        QMComboBoxLR box;
        box.setParameter(&p);
        box.buttonClicked(c.left ? box.leftButton.get() : box.rightButton.get());
        EXPECT_EQ(box.getSelectedItemIndex(), c.expectedIndex);
        // The box keeps its own copy of the index beside the selection of the base class. Both
        // have to follow an arrow click.
        EXPECT_EQ(box.selectedIndex, c.expectedIndex);
        EXPECT_NEAR(p.getValue(), (float)c.expectedIndex / 7.0f, 1e-6f);
    }

    // With no items there is no index to wrap to, so neither arrow may produce an event.
    auto empty = choices({});
    QMComboBoxLR box;
    box.setParameter(empty.get());
    ParameterRecorder host(*empty);
    box.buttonClicked(box.leftButton.get());
    box.buttonClicked(box.rightButton.get());
    EXPECT_TRUE(host.events.empty());
}

// The periodic refresh: it follows the host unless the list is open or the user's choice waits to be sent.
TEST_F(ComboFixture, RefreshFollowsTheHostExceptOverAnOpenListOrAPendingChoice)
{
    // The blocks below share this parameter, and each starts from the value the one before left
    // behind, so their order matters.
    auto& p = mixMode();
    p.setValue(0.0f);

    {
        QMComboBox box;
        box.setParameter(&p);
        p.setValue(3.0f / 7.0f);
        box.refreshFromParameter();
        EXPECT_EQ(box.getSelectedItemIndex(), 3) << "host automation is followed";
        EXPECT_EQ(box.selectedIndex, 3);
    }
    {
        QMComboBox box;
        box.setSize(100, 20);
        box.setParameter(&p);
        box.handlePopupResult(6); // item index 5
        p.setValue(1.0f / 7.0f);  // the host moves before the refresh
        box.refreshFromParameter();
        EXPECT_EQ(box.getSelectedItemIndex(), 5) << "the refresh does not revert the choice";
        EXPECT_NEAR(p.getValue(), 5.0f / 7.0f, 1e-6f) << "the choice is sent at the refresh";
        // The flag must be cleared once the choice is sent, or later refreshes would keep
        // overriding the host.
        EXPECT_FALSE(box.pendingUserChange);
    }
    {
        QMComboBox box;
        box.setParameter(&p);
        ParameterRecorder host(p);
        box.handlePopupResult(0); // dismissed: the current selection is sent again
        box.refreshFromParameter();
        // The value is still 5 / 7 from the block above. Sending it again changes nothing but
        // still produces a complete gesture.
        EXPECT_EQ(host.events, (std::vector<std::string>{"begin", valueEvent(5.0f / 7.0f), "end"}));
    }
    {
        QMComboBox box;
        box.setSize(100, 20);
        box.setParameter(&p);
        box.setEnabled(true);
        box.mouseDown(mouseEventOn(box, leftButton())); // opens the list
        ASSERT_TRUE(box.isPopupActive());
        p.setValue(0.0f);
        // The host has moved to item 0 while the list is open, so this refresh must leave item 5
        // selected.
        box.refreshFromParameter();
        EXPECT_EQ(box.getSelectedItemIndex(), 5) << "an open list is not changed under the user";
        box.hidePopup();
        // With the list closed and no choice waiting, the same call now takes up the host's value.
        box.refreshFromParameter();
        EXPECT_EQ(box.getSelectedItemIndex(), 0);
    }
}

TEST_F(ComboFixture, RightPressTogglesTheLockAndOpensNothing)
{
    auto& p = mixMode();
    p.locked = false;
    QMRoundSVGComboBox round;
    QMComboBoxLR arrows;
    // The casts give the list a single element type, since the two boxes share only their base
    // class. Each box locks and unlocks, so the second one starts from an unlocked parameter
    // again.
    for (QMComboBox* box : {static_cast<QMComboBox*>(&round), static_cast<QMComboBox*>(&arrows)})
    {
        box->setSize(100, 20);
        box->setParameter(&p);
        const float before = p.getValue();
        box->mouseDown(mouseEventOn(*box, rightButton()));
        EXPECT_TRUE(p.locked);
        EXPECT_FALSE(box->isPopupActive());
        EXPECT_EQ(p.getValue(), before);
        box->mouseDown(mouseEventOn(*box, rightButton()));
        EXPECT_FALSE(p.locked);
    }
}

// Bound to a parameter of another kind, or to nothing: no items, no writes, no crash.
TEST_F(ComboFixture, OtherParameterKindsAndNoParameterWriteNothing)
{
    // The attack parameter is not a choice parameter, so binding to it has to leave the list
    // empty.
    auto* attack = processor.getParameterByIndex(I::attack);
    QMComboBoxLR box;
    box.setSize(60, 20);
    box.setParameter(attack);
    ParameterRecorder host(*attack);
    EXPECT_EQ(box.getNumItems(), 0);
    box.handlePopupResult(1);
    // A popup result could leave a change pending, so the refresh has to run before the absence of
    // events means anything. The arrow click is followed by one for the same reason.
    box.refreshFromParameter();
    box.buttonClicked(box.rightButton.get());
    box.refreshFromParameter();
    EXPECT_TRUE(host.events.empty());

    QMComboBox unbound;
    unbound.refreshItems();
    unbound.handlePopupResult(0);
    unbound.refreshFromParameter();
    // Calls the write step directly, past the pending check, so it must cope with a missing
    // parameter by itself.
    unbound.sendValueToParameter();
    EXPECT_EQ(unbound.getNumItems(), 0);
}

TEST_F(ComboFixture, PopupListTicksTheSelectionAndUsesTheBoxMetrics)
{
    auto& p = mixMode();
    p.setValue(2.0f / 7.0f);
    QMComboBox box;
    box.setSize(130, 22);
    box.setParameter(&p);
    const auto menu = box.buildPopupMenu();
    int ticked = 0, items = 0;
    // Value 2 / 7 is item index 2, whose ID is 3. The tick must sit on that entry and on no other
    // of the eight.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        ++items;
        if (it.getItem().isTicked)
        {
            ++ticked;
            EXPECT_EQ(it.getItem().itemID, 3);
        }
    }
    EXPECT_EQ(items, 8);
    EXPECT_EQ(ticked, 1);

    const auto options = box.getPopupOptions();
    EXPECT_EQ(options.getTargetComponent(), &box);
    // Minimum width and row height follow the box's own size of 130 by 22, and the selected ID is
    // the entry to scroll into view.
    EXPECT_EQ(options.getMinimumWidth(), 130);
    EXPECT_EQ(options.getMaximumNumColumns(), 1);
    EXPECT_EQ(options.getStandardItemHeight(), 22);
    EXPECT_EQ(options.getItemThatMustBeVisible(), 3);

    QMRoundSVGComboBox round;
    round.setSize(40, 40);
    // The round box does not pass its height on: at 40 pixels high it still asks for rows of 17.
    EXPECT_EQ(round.getPopupOptions().getStandardItemHeight(), 17);

    QMComboBox empty;
    // A box without items still shows one row, blank and disabled, so the popup has content but
    // offers nothing to choose.
    const auto placeholder = empty.buildPopupMenu();
    juce::PopupMenu::MenuItemIterator it(placeholder);
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.getItem().itemID, 1);
    EXPECT_FALSE(it.getItem().isEnabled);
    EXPECT_TRUE(it.getItem().text.isEmpty());
    EXPECT_FALSE(it.next());
}

TEST(QMComboBoxLayout, ArrowButtonsAndLockIndicatorSitWhereTheHeightPutsThem)
{
    struct Case
    {
        int width, height;
        int leftX, rightX, buttonWidth;
    };
    // Even heights: the buttons touch. Odd heights: a 1-pixel gap stays.
    const std::vector<Case> cases = {{100, 20, 80, 90, 10}, {100, 21, 79, 90, 10}, {60, 1, 59, 60, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.height);
        QMComboBoxLR box;
        box.setSize(c.width, c.height);
        EXPECT_EQ(box.leftButton->getBounds(), juce::Rectangle<int>(c.leftX, 0, c.buttonWidth, c.height));
        EXPECT_EQ(box.rightButton->getBounds(), juce::Rectangle<int>(c.rightX, 0, c.buttonWidth, c.height));
        // The casts cut towards zero, so the 10-pixel indicator is centred only to the pixel.
        // Height 21 gives 5.5, hence 5, and height 1 gives -4.5, hence -4, above the top edge.
        EXPECT_EQ(box.lockIndicator->getBounds(),
                  juce::Rectangle<int>((int)(c.width * 0.5 - 5), (int)(c.height * 0.5 - 5), 10, 10));
    }

    QMComboBoxLR_Large large;
    large.setSize(100, 20);
    EXPECT_EQ(large.leftImageButton->getWidth(), 14);
    EXPECT_EQ(large.leftImageButton->getHeight(), 14);
    EXPECT_EQ(large.rightImageButton->getWidth(), 14);
    // The large box still has the small arrow buttons of its base class; they must stay hidden so
    // that only the image buttons show.
    EXPECT_FALSE(large.leftButton->isVisible());
    EXPECT_FALSE(large.rightButton->isVisible());

    QMRoundSVGComboBox round;
    round.setSize(30, 30);
    // Here the indicator sits at the left edge instead of the middle, still centred vertically:
    // (30 - 10) / 2 = 10.
    EXPECT_EQ(round.lockIndicator->getBounds(), juce::Rectangle<int>(0, 10, 10, 10));
}

TEST(QMComboBoxLayout, OddSizesNeverCrash)
{
    for (const int size : {0, 1, 10000})
    {
        QMComboBoxLR_Large large;
        // The largest width is paired with a height of 30, because rendering a square of 10000
        // pixels would need about 400 MB for the image.
        large.setSize(size, size == 10000 ? 30 : size);
        large.setArrowColour(juce::Colours::red);
        QMRoundSVGComboBox round;
        round.setSize(size, 30);
        round.setIcon();
        EXPECT_TRUE(probes::render(large).isValid());
        EXPECT_TRUE(probes::render(round).isValid());
    }
}

TEST_F(ComboFixture, RoundBoxShowsItsIconForTheSelection)
{
    for (const auto skin : {probes::Skin::dark, probes::Skin::light})
    {
        SCOPED_TRACE(probes::skinName(skin));
        auto scheme = probes::makeScheme(skin);
        QMLookAndFeel look;
        // The look only points at the scheme, so the scheme is declared first and outlives it. The
        // pointer has to be set before applyColourScheme can use it.
        look.colourScheme = &scheme;
        look.applyColourScheme();

        auto& p = mixMode();
        p.setValue(0.0f);
        QMRoundSVGComboBox box;
        box.setLookAndFeel(&look);
        box.setSize(40, 20);
        box.setParameter(&p);
        // A small patch inside the icon area at the right end of the box, which starts at x = 28.
        // Averaging it avoids the blended pixels at the icon's edges.
        const juce::Rectangle<int> centre(31, 3, 6, 6);

        EXPECT_TRUE(probes::isEmpty(probes::render(box), {28, 0, 12, 12})) << "nothing before setIcon";
        box.setIcon();
        EXPECT_NEAR(probes::average(probes::render(box), centre).getFloatAlpha(), 0.5f, 0.05f) << "off";

        p.setValue(1.0f / 7.0f);
        // The icon's state follows the selection, not the parameter directly, so the box has to
        // refresh before it can show as on.
        box.refreshFromParameter();
        const auto on = probes::average(probes::render(box), centre);
        EXPECT_EQ(on.getARGB(), 0xffecc63bu) << "on";

        // Draws the icon directly with the hover flag set, as no mouse is over the box in a test.
        // Item 1 is still selected, so this is the hover look of the on state.
        const auto over = probes::draw(40, 20, [&](juce::Graphics& g) { box.paintIcon(g, true); });
        const auto overColour = probes::average(over, centre);
        EXPECT_NEAR(overColour.getFloatAlpha(), 0.8f, 0.02f) << "over";
        EXPECT_GE(overColour.getRed(), 250);
        // The box does not own the look, so it lets go of it before the look is destroyed at the
        // end of this pass.
        box.setLookAndFeel(nullptr);
    }
}

TEST_F(ComboFixture, LargeArrowsAreDrawnInTheirColourOnlyAfterAChange)
{
    QMComboBoxLR_Large box;
    box.setSize(100, 28);
    EXPECT_FALSE(box.leftImageButton->getNormalImage().isValid())
        << "the grey start colour draws nothing yet";
    // This is the colour the box starts with, so setting it counts as no change and the button
    // still has no image.
    box.setArrowColour(juce::Colour(0xffc0c0c0));
    EXPECT_FALSE(box.leftImageButton->getNormalImage().isValid());

    box.setArrowColour(juce::Colours::red);
    const auto left = box.leftImage;
    ASSERT_TRUE(left.isValid());
    // The left arrow's point is at the left, mid-height; its open end at the right edge.
    EXPECT_GT(probes::count(left, {2, 12, 5, 4}, juce::Colours::red, 60), 4);
    // The open end is red near the corner and empty at mid-height, which tells an open arrow from
    // a filled triangle.
    EXPECT_GT(probes::count(left, {22, 0, 6, 3}, juce::Colours::red, 60), 2);
    EXPECT_EQ(probes::count(left, {22, 12, 6, 4}, juce::Colours::red, 60), 0);
    const auto right = box.rightImage;
    // The right arrow mirrors the left: its point is near the right edge, and the middle of its
    // left side is empty.
    EXPECT_GT(probes::count(right, {21, 12, 5, 4}, juce::Colours::red, 60), 4);
    EXPECT_EQ(probes::count(right, {0, 12, 6, 4}, juce::Colours::red, 60), 0);
}

TEST_F(ComboFixture, ArrowColourRecoloursBothArrows)
{
    QMComboBoxLR box;
    box.setSize(100, 20);
    EXPECT_EQ(box.arrowColour, juce::Colour(0xff008000));
    box.setArrowColour(juce::Colours::blue);
    EXPECT_EQ(box.arrowColour, juce::Colours::blue);
    const auto image = probes::draw(
        40, 40,
        [&](juce::Graphics& g) {
            box.leftArrow->drawWithin(g, {0.0f, 0.0f, 40.0f, 40.0f}, juce::RectanglePlacement::centred, 1.0f);
        });
    EXPECT_GT(probes::count(image, image.getBounds(), juce::Colours::blue, 40), 50);
    // No trace of the start green may remain, so the new colour has to replace the old one and not
    // be painted over it.
    EXPECT_EQ(probes::count(image, image.getBounds(), juce::Colour(0xff008000), 40), 0);
}

TEST(QMOptionComboBox, ItemsComeFromTheOptionsChoicesAndSelectItsValue)
{
    QMComboBoxOption option;
    option.setKey("WindowScale");
    option.items = {"Small", "", "Large"};
    option.setValue(1.0f);
    QMOptionComboBox box(&option);
    EXPECT_EQ(box.getName(), "WindowScale");
    ASSERT_EQ(box.getNumItems(), 2);
    EXPECT_EQ(box.getItemId(1), 3);
    EXPECT_EQ(box.getSelectedItemIndex(), 1);

    // Values out of range must select nothing, not the nearest item. NaN is in the list because it
    // compares false with both limits, so a check that only rejects values below or above them
    // would let it through.
    for (const float bad : {-1.0f, 7.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        option.setValue(bad);
        // The box does not notice a change to the option by itself here; refreshItems reads it
        // again.
        box.refreshItems();
        EXPECT_EQ(box.getSelectedItemIndex(), -1);
    }

    // An option without choices and a null option both have to give an empty box.
    QMOption plain;
    QMOptionComboBox other(&plain);
    EXPECT_EQ(other.getNumItems(), 0);
    QMOptionComboBox none(nullptr);
    EXPECT_EQ(none.getNumItems(), 0);
}

// Holds no expectations: it writes one picture per skin for a person to look at.
TEST_F(ComboFixture, Gallery)
{
    for (const auto skin : {probes::Skin::dark, probes::Skin::light})
    {
        auto scheme = probes::makeScheme(skin);
        QMLookAndFeel look;
        look.colourScheme = &scheme;
        look.applyColourScheme();
        auto& p = mixMode();
        p.setValue(2.0f / 7.0f);

        QMComboBox plain;
        QMComboBoxLR arrows;
        QMComboBoxLR_Large large;
        QMRoundSVGComboBox round;
        round.setIcon();
        large.setArrowColour(scheme.accent);
        arrows.setArrowColour(scheme.accent);
        // Four rows of 30 pixels fill the height of 120, and boxes 130 wide with a 5-pixel margin
        // on each side fill the width of 140.
        juce::Image strip(juce::Image::ARGB, 140, 120, true);
        juce::Graphics g(strip);
        g.fillAll(scheme.panelBackground);
        int y = 0;
        for (QMComboBox* box : {&plain, static_cast<QMComboBox*>(&arrows), static_cast<QMComboBox*>(&large),
                                static_cast<QMComboBox*>(&round)})
        {
            box->setLookAndFeel(&look);
            box->setSize(box == &round ? 30 : 130, box == &round ? 20 : 24);
            box->setParameter(&p);
            g.drawImageAt(probes::render(*box, scheme.panelBackground), 5, y + 4);
            y += 30;
            // Detached in the same pass, since the look and its scheme exist only for this skin.
            box->setLookAndFeel(nullptr);
        }
        writeGalleryImage(juce::String("comboboxes_") + probes::skinName(skin), strip);
    }
}
