/*
 * Checks a header strip's three buttons and the static placement of the preset browser, against
 * one processor shared by the whole suite. The buttons write straight into the processor's
 * modulation row, so a toggle is checked by reading the row back. Because that row outlives a
 * single test, the mute flag and footer mode are put back to false and 0 before the test that
 * changes them ends.
 */
#include "modulation/ModulationHeader.h"
#include "modulation/ModulationManager.h"
#include "processor/ZeziAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class ModulationHeaderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { processor = std::make_unique<ZeziAudioProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }

    ModulationManager& row() { return *processor->modulationManager; }

    static inline std::unique_ptr<ZeziAudioProcessor> processor;
};
} // namespace

TEST_F(ModulationHeaderTest, IsMadeHiddenWithOnlyThePresetButtonAsChild)
{
    ModulationHeader header(&row());
    EXPECT_FALSE(header.isVisible());
    ASSERT_EQ(header.getNumChildComponents(), 1);
    EXPECT_EQ(header.getChildComponent(0), &header.getShowPresetBrowserButton());
    EXPECT_TRUE(header.getShowPresetBrowserButton().isVisible());

    struct Case
    {
        QMButton& button;
        const char* name;
        const char* text;
        const char* tooltip;
        juce::Rectangle<int> bounds;
    };
    // The first and last buttons have the same bounds, {5, 0, 80, 16}. They do not overlap on
    // screen because the modulation button is not a child of a newly made header.
    const Case cases[] = {
        {header.getShowModulationButton(),
         "ShowModulation",
         "MODULATION",
         "Show and Hide Modulation.",
         {5, 0, 80, 16}},
        {header.getMuteButton(), "MuteButton", "MUTE ALL", "Mute all modulation.", {90, 0, 80, 16}},
        {header.getShowPresetBrowserButton(),
         "ShowPresetBrowser",
         "PRESETS",
         "Show and Hide Preset Browser.",
         {5, 0, 80, 16}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.button.getName(), c.name);
        EXPECT_EQ(c.button.getButtonText(), c.text);
        EXPECT_EQ(c.button.getTooltip(), c.tooltip);
        EXPECT_EQ(c.button.getBounds(), c.bounds);
        EXPECT_TRUE(c.button.getClickingTogglesState());
    }
}

TEST_F(ModulationHeaderTest, ButtonsMuteTheRowAndReturnToTheModulationFooter)
{
    ModulationHeader header(&row());
    header.getMuteButton().setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(row().mute.load());
    header.getMuteButton().setToggleState(false, juce::sendNotificationSync);
    EXPECT_FALSE(row().mute.load());

    // Starting from 2 makes the write to 0 visible, since a row already at 0 would pass without
    // it.
    row().footerMode = 2;
    header.getShowModulationButton().setToggleState(true, juce::sendNotificationSync);
    EXPECT_EQ(row().footerMode, 0);
    row().footerMode = 2;
    header.getShowModulationButton().setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(row().footerMode, 2) << "switching off leaves the footer alone";
    row().footerMode = 0;

    // No editor open: the preset button does nothing.
    header.getShowPresetBrowserButton().setToggleState(true, juce::sendNotificationSync);
    // A header without a manager must still accept clicks: its mute toggle has no row to write to,
    // so the row stays unmuted.
    ModulationHeader orphan(nullptr);
    orphan.getMuteButton().setToggleState(true, juce::sendNotificationSync);
    EXPECT_FALSE(row().mute.load());
}

TEST_F(ModulationHeaderTest, PlacesThePresetBrowserAtTheEditorsBottom)
{
    struct Case
    {
        int width, height;
        bool show;
        juce::Rectangle<int> expected;
    };
    // The browser is 200 high and ends 60 above the editor's bottom: 800 - 60 - 200 = 540. Its
    // width is the editor's less 32, and 10 - 32 stops at 0 rather than going negative.
    const Case cases[] = {
        {1200, 800, true, {0, 540, 1168, 200}},
        {1200, 800, false, {0, 540, 1168, 200}},
        {10, 10, true, {0, -250, 0, 200}},
    };
    for (const auto& c : cases)
    {
        juce::Component editor, browser, other;
        editor.addAndMakeVisible(browser);
        editor.addAndMakeVisible(other);
        ModulationHeader::placePresetBrowser(browser, c.width, c.height, c.show);
        EXPECT_EQ(browser.getBounds(), c.expected);
        EXPECT_EQ(browser.isVisible(), c.show);
        // The browser was added first, at index 0, so index 1 of two children proves it moved to
        // the front, even when hidden.
        EXPECT_EQ(editor.getIndexOfChildComponent(&browser), 1) << "brought to the front";
    }
}
