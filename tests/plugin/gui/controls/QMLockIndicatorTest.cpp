/*
 * Checks the padlock component against a parameter's `locked` and `lockedInState` flags and its
 * `lockable` permission. Tests write the flags directly, call refresh() to carry them into the
 * lamp, then read `on`, `shownStateLock` or the rendered pixels. Changes also go the other way:
 * toggleLock(), or a right click on a bound slider or button, writes the flags.
 */
#include "plugin/gui/controls/ControlBindingHarness.h"

#include "gui/controls/QMLockIndicator.h"
#include "support/DrawingProbes.h"
#include "support/Gallery.h"

#include <gtest/gtest.h>

using namespace controls_test;

namespace
{
// White stands for a real lock and grey for a lock held only in the state. The two are counted
// apart, so one padlock can't pass for the other.
const juce::Colour white(0xffffffff), grey(QMLockIndicator::defaultStateLockedColour);
const juce::Rectangle<int> whole(0, 0, 40, 40);
} // namespace

TEST(QMLockIndicator, ShowsOnePadlockPerLockState)
{
    struct Case
    {
        bool locked, stateLocked;
        int whitePixels, greyPixels; // 1 = some, 0 = none
    };
    auto processor = makeProcessor();
    auto& p = parameterAt(*processor, ZeziParameterIndex::cutoff);
    // Three cells of 40 px are enough for four cases, since the last one draws nothing and gets no
    // cell.
    juce::Image strip(juce::Image::ARGB, 3 * 40, 40, true);
    juce::Graphics(strip).fillAll(juce::Colour(0xff222222)); // the padlocks sit on dark panels
    int column = 0;
    for (const auto c :
         {Case{true, false, 1, 0}, Case{true, true, 1, 0}, Case{false, true, 0, 1}, Case{false, false, 0, 0}})
    {
        QMLockIndicator lamp;
        lamp.parameter = &p;
        p.locked = c.locked;
        p.lockedInState = c.stateLocked;
        lamp.refresh();
        EXPECT_EQ(lamp.on, c.locked);
        EXPECT_EQ(lamp.shownStateLock, c.stateLocked);
        const auto image = probes::render(lamp);
        // Comparing two bools checks absence as well as presence: 40 or fewer matching pixels
        // count as no padlock. With both flags set the white one wins and grey must stay at or
        // below that limit.
        EXPECT_EQ(probes::count(image, whole, white, 8) > 40, c.whitePixels == 1)
            << c.locked << c.stateLocked;
        EXPECT_EQ(probes::count(image, whole, grey, 8) > 40, c.greyPixels == 1) << c.locked << c.stateLocked;
        if (c.whitePixels + c.greyPixels == 0)
        {
            // Stricter than the two counts, which would miss a padlock drawn in some third colour.
            EXPECT_TRUE(probes::isEmpty(image, whole));
        }
        if (column < 3)
        {
            juce::Graphics g(strip);
            g.drawImageAt(image, 40 * column++, 0);
        }
    }
    writeGalleryImage("controls_padlocks", strip);
    p.locked = p.lockedInState = false;
}

TEST(QMLockIndicator, OwnColoursAndSmallSizesDraw)
{
    QMLockIndicator lamp;
    auto processor = makeProcessor();
    auto& p = parameterAt(*processor, ZeziParameterIndex::cutoff);
    lamp.parameter = &p;
    p.locked = true;
    lamp.refresh();
    // The new colours show in the next render without another refresh(); the first argument is the
    // locked colour.
    lamp.setColours(juce::Colours::red, juce::Colours::blue);
    EXPECT_GT(probes::count(probes::render(lamp), whole, juce::Colours::red, 8), 40);
    for (const int size : {0, 1, 10, 10000})
    {
        lamp.setSize(size, size);
        const auto image = probes::render(lamp);
        // A size of 0 still renders as an image 1 px wide, hence the jmax.
        EXPECT_EQ(image.getWidth(), juce::jmax(1, size));
    }
}

TEST(QMLockIndicator, ToggleTransitions)
{
    struct Case
    {
        const char* what;
        bool locked, stateLocked, lockable;
        bool lockedAfter;
    };
    auto processor = makeProcessor();
    // The rule behind the table: a toggle with either flag set clears both, and only a parameter
    // with neither flag set and `lockable` true becomes locked.
    for (const auto c : {Case{"unlocked lockable locks", false, false, true, true},
                         Case{"locked unlocks", true, false, true, false},
                         Case{"locked and state-locked unlocks", true, true, true, false},
                         Case{"state lock only drops", false, true, true, false},
                         Case{"not lockable stays unlocked", false, false, false, false},
                         Case{"not lockable loses its state lock", false, true, false, false}})
    {
        auto& p = parameterAt(*processor, ZeziParameterIndex::resonance);
        p.locked = c.locked;
        p.lockedInState = c.stateLocked;
        p.lockable = c.lockable;
        QMLockIndicator lamp;
        lamp.parameter = &p;
        lamp.refresh();
        lamp.toggleLock();
        EXPECT_EQ(p.locked, c.lockedAfter) << c.what;
        EXPECT_FALSE(p.lockedInState) << c.what;
        // toggleLock() updates `on` itself, so this holds before the refresh below.
        EXPECT_EQ(lamp.on, c.lockedAfter) << c.what;
        // The grey padlock goes at the next refresh.
        lamp.refresh();
        EXPECT_FALSE(lamp.shownStateLock) << c.what;
        p.locked = p.lockedInState = false;
        // Every pass uses the same parameter, so the permission is put back after the cases that
        // take it away.
        p.lockable = true;
    }
}

TEST(QMLockIndicator, StateLockedControlNeedsTwoRightClicksToLock)
{
    auto processor = makeProcessor();
    auto& p = parameterAt(*processor, ZeziParameterIndex::legato);
    EditorHarness editor;
    QMSlider slider("s");
    editor.bindSlider(slider, p);
    p.lockedInState = true;
    editor.refreshAll();
    EXPECT_TRUE(slider.lockIndicator->shownStateLock);
    // The first right click only drops the state lock, as in the toggle table above; the second
    // finds no lock and sets one.
    slider.mouseDown(mouseEvent(slider, {}, rightButton()));
    editor.refreshAll();
    EXPECT_FALSE(p.isLocked());
    EXPECT_FALSE(slider.lockIndicator->shownStateLock);
    slider.mouseDown(mouseEvent(slider, {}, rightButton()));
    EXPECT_TRUE(p.locked);
    p.locked = false;
}

TEST(QMLockIndicator, RealNotLockableParameterNeverLocks)
{
    auto processor = makeProcessor();
    auto& p = parameterAt(*processor, ZeziParameterIndex::osc1Enable);
    // With a lockable parameter the checks below would say nothing about refusal, so the test
    // stops here if that changes.
    ASSERT_FALSE(p.lockable);
    EditorHarness editor;
    QMButton button("on");
    editor.bindButton(button, p);
    button.mouseDown(mouseEvent(button, {}, rightButton()));
    EXPECT_FALSE(p.locked);
    EXPECT_FALSE(button.lockIndicator->on);
    EXPECT_TRUE(probes::isEmpty(probes::render(*button.lockIndicator), {0, 0, 10, 10}));
}

TEST(QMLockIndicator, NeverTakesClicks)
{
    QMLockIndicator lamp;
    // Both start as true, so the false values below must come from the call.
    bool self = true, children = true;
    lamp.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    // Unbound: nothing happens.
    lamp.refresh();
    lamp.toggleLock();
    EXPECT_FALSE(lamp.on);
}
