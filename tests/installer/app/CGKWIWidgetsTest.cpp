/*
 * Tests a push button, a checkbox row and a scroll view by calling their mouse handlers directly
 * with synthetic events. The two clickable widgets are built into the fixture's parent component,
 * and their reports collect in one vector. The tests then compare that vector, read the colours
 * set on the caption label, and render the parent to measure how much of an area has a given
 * colour. Reports add up within a test until it clears them.
 */
#include "CGKWICheckboxOnOffButton.h"
#include "CGKWIKickButton.h"
#include "CGKWIScrollView.h"
#include "support/DrawingProbes.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour kBlue(0xFF0CBFF2), kLightBlue(0xFF56CFFF), kWhite(0xFFFFFFFF), kGrey(0xFF363A41);

struct Notification
{
    int tag;
    float value;
    bool operator==(const Notification&) const = default;
};

// Widgets are locals of the test body, so they are destroyed before parent and the vector that the
// listener writes to.
class InstallerWidgets : public ::testing::Test
{
protected:
    InstallerWidgets()
    {
        parent.setSize(200, 100);
        // A juce::Component starts invisible, and getComponentAt finds nothing in an invisible
        // one.
        parent.setVisible(true);
    }

    CGKWICaptionedButton::Listener recorder()
    {
        return [this](int tag, float value)
        {
            notifications.push_back({tag, value});
        };
    }

    // Positions are relative to c, not to parent. The release carries no button modifiers, so a
    // widget can tell right from left only by the press or the drag.
    void click(juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods, juce::Point<float> release)
    {
        c.mouseDown(syntheticMouseEvent(c, at, mods));
        c.mouseDrag(syntheticMouseEvent(c, release, mods, 1, at));
        c.mouseUp(syntheticMouseEvent(c, release, {}, 1, at));
    }

    juce::Colour labelBackground(CGKWICaptionedButton& b)
    {
        return b.getLabel().findColour(juce::Label::backgroundColourId);
    }
    juce::Colour captionColour(CGKWICaptionedButton& b)
    {
        return b.getLabel().findColour(juce::Label::textColourId);
    }

    // A checkbox bitmap: the unchecked half white, the checked half blue.
    static juce::Image checkboxImage()
    {
        // Two 26 x 26 halves, one above the other. The row shows one of them at 13 x 13.
        juce::Image image(juce::Image::ARGB, 26, 52, true);
        juce::Graphics g(image);
        g.setColour(kWhite);
        g.fillRect(0, 0, 26, 26);
        g.setColour(kBlue);
        g.fillRect(0, 26, 26, 26);
        return image;
    }

    juce::Component parent;
    std::vector<Notification> notifications;
};
} // namespace

TEST_F(InstallerWidgets, PushButtonColoursHoverAndPresses)
{
    CGKWIKickButton button({10, 10, 90, 32}, 7, "Next", parent, juce::Font(12.0f), recorder());
    // The caption label lies beneath the button, in the same parent.
    ASSERT_EQ(parent.getNumChildComponents(), 2);
    EXPECT_EQ(parent.getChildComponent(0), &button.getLabel());
    EXPECT_EQ(parent.getChildComponent(1), &button);
    EXPECT_EQ(labelBackground(button), kBlue);
    EXPECT_EQ(captionColour(button), kWhite);

    const juce::Image normal = probes::render(parent);
    // A strip 2 pixels inside the button's left edge; the tenth left over allows for pixels of
    // other colours.
    EXPECT_GT(probes::share(normal, {12, 12, 10, 28}, kBlue), 0.9f);

    button.mouseEnter(syntheticMouseEvent(button, {5, 5}));
    EXPECT_EQ(labelBackground(button), kLightBlue);
    EXPECT_EQ(captionColour(button), kWhite);
    EXPECT_GT(probes::share(probes::render(parent), {12, 12, 10, 28}, kLightBlue), 0.9f);
    button.mouseExit(syntheticMouseEvent(button, {-5, -5}));
    EXPECT_EQ(labelBackground(button), kBlue);

    // Right button: nothing. Left, released inside: 1 then 0. Released outside: 0 alone.
    click(button, {5, 5}, juce::ModifierKeys::rightButtonModifier, {5, 5});
    EXPECT_TRUE(notifications.empty());
    click(button, {5, 5}, juce::ModifierKeys::leftButtonModifier, {6, 6});
    EXPECT_EQ(notifications, (std::vector<Notification>{{7, 1.0f}, {7, 0.0f}}));
    notifications.clear();
    // x 500 is beyond the 90 pixel width. The press is the same as before, yet no 1 may arrive, so
    // the press alone must not report it.
    click(button, {5, 5}, juce::ModifierKeys::leftButtonModifier, {500, 5});
    EXPECT_EQ(notifications, (std::vector<Notification>{{7, 0.0f}}));

    // Hiding the button hides its label: its background no longer shows.
    button.setVisible(false);
    // The label is the button's sibling, not its child, so JUCE does not hide it along with the
    // button.
    EXPECT_FALSE(button.getLabel().isVisible());
    EXPECT_TRUE(probes::isEmpty(probes::render(parent), {10, 10, 90, 32}));
}

TEST_F(InstallerWidgets, CheckboxRowTogglesAnywhereAndFollowsItsState)
{
    const juce::Image bitmap = checkboxImage();
    CGKWICheckboxOnOffButton row({36, 20, 150, 14}, 10001, bitmap, "Caption", parent, juce::Font(12.0f), 30,
                                 recorder());
    EXPECT_EQ(row.getBounds(), juce::Rectangle<int>(36, 20, 150, 14));
    // The indent of 30 moves the label to 36 + 30 = 66 and leaves it 150 - 30 = 120 wide.
    EXPECT_EQ(row.getLabel().getBounds(), juce::Rectangle<int>(66, 20, 120, 14));
    EXPECT_EQ(row.getCheckboxBounds(), juce::Rectangle<int>(41, 20, 13, 13));
    EXPECT_FALSE(row.getCheckboxBounds().isEmpty());
    // The checkbox takes no mouse: a click on it reaches the row beneath.
    EXPECT_EQ(parent.getComponentAt(row.getCheckboxBounds().getCentre()), &row);

    // Must not notify: the list checked after the click below holds that click's report alone.
    row.setChecked(true);
    EXPECT_EQ(captionColour(row), kLightBlue);
    juce::Image image = probes::render(parent);
    EXPECT_GT(probes::share(image, row.getCheckboxBounds(), kBlue), 0.9f);

    // A click on the checkbox's place flips the value and reports it; the row then follows it.
    click(row, {10, 7}, juce::ModifierKeys::leftButtonModifier, {10, 7});
    // Row position (10, 7) is (46, 27) in parent, inside the checkbox. The assertion stops the
    // test before back() could read an empty vector.
    ASSERT_EQ(notifications, (std::vector<Notification>{{10001, 0.0f}}));
    row.setChecked(notifications.back().value != 0.0f);
    EXPECT_EQ(captionColour(row), kWhite);
    image = probes::render(parent);
    EXPECT_GT(probes::share(image, row.getCheckboxBounds(), kWhite), 0.9f);
    // A right press does nothing; a release away from the row does nothing either.
    click(row, {10, 7}, juce::ModifierKeys::rightButtonModifier, {10, 7});
    click(row, {10, 7}, juce::ModifierKeys::leftButtonModifier, {400, 7});
    // Still the one report from the first click. Unlike the push button, the row sends no 0 when
    // released outside.
    EXPECT_EQ(notifications.size(), 1u);
}

TEST_F(InstallerWidgets, CheckboxRowHoverKeepsTheCheckedCaption)
{
    CGKWICheckboxOnOffButton row({0, 0, 150, 14}, 10000, checkboxImage(), "Caption", parent,
                                 juce::Font(12.0f), 30, recorder());
    for (const bool checked : {true, false})
    {
        row.setChecked(checked);
        row.mouseEnter(syntheticMouseEvent(row, {50, 5}));
        EXPECT_EQ(captionColour(row), kLightBlue);
        row.mouseExit(syntheticMouseEvent(row, {500, 5}));
        // A checked caption is already light blue, so leaving must restore the colour of the
        // state, not plain white.
        EXPECT_EQ(captionColour(row), checked ? kLightBlue : kWhite) << checked;
    }
    row.setVisible(false);
    EXPECT_TRUE(probes::isEmpty(probes::render(parent), parent.getLocalBounds()));
}

TEST_F(InstallerWidgets, TheScrollViewsWheelMovesTallContentsLess)
{
    auto scrolled = [](int contentHeight)
    {
        CGKWIScrollView view;
        juce::Component content;
        content.setSize(650, contentHeight);
        view.setBounds(0, 0, 428, 240);
        // The false leaves ownership here: content is a local that the view must not delete.
        view.setViewedComponent(&content, false);
        juce::MouseWheelDetails wheel{};
        // Negative scrolls down. The view starts at 0, so a positive delta could not move it.
        wheel.deltaY = -0.5f;
        view.mouseWheelMove(syntheticMouseEvent(view, {100, 100}), wheel);
        return view.getViewPositionY();
    };
    const int tall = scrolled(20000), plain = scrolled(600);
    EXPECT_GT(plain, 0);
    EXPECT_GT(tall, 0);
    // Both contents get the same wheel step, and only the order of the distances is fixed, not
    // their sizes.
    EXPECT_LT(tall, plain);
    EXPECT_EQ(CGKWIScrollView().getScrollBarThickness(), 14);
}
