// The editor under a window manager, as users run it: a menu closed by a click on the desktop and a tooltip
// that goes when the pointer leaves leave the editor as it was before they opened. The window that closes
// exposes what it covered; the editor draws that at once, not only when the pointer next passes over it.
#include "HostEditorFixture.h"
#include "WindowCapture.h"
#include "support/Gallery.h"

#include <gtest/gtest.h>

namespace zezi::e2e
{
namespace
{
class WindowManagerEditor : public HostEditor
{
protected:
    void SetUp() override
    {
        HostEditor::SetUp();
        if (!IsSkipped() && !windowManagerRuns())
            GTEST_SKIP() << "needs a window manager (scripts/with-display --wm)";
    }

    void TearDown() override
    {
        window.reset();
        plugin.reset();
        HostEditor::TearDown();
    }

    // Opens the editor in the dark skin and takes its picture once it holds still, the pointer away.
    void openEditor()
    {
        writeDarkMode("1");
        plugin = std::make_unique<zezi::host::PluginHost>(vst3Module());
        window = std::make_unique<EditorWindow>(plugin->instance());
        ASSERT_NE(window->getEditor(), nullptr);
        tree = treeOfWidth(1052);
        ASSERT_NE(tree, nullptr);
        parkPointer();
        before = stillPicture(*window);
        ASSERT_TRUE(before.isValid());
    }

    std::unique_ptr<zezi::host::PluginHost> plugin;
    std::unique_ptr<EditorWindow> window;
    std::unique_ptr<juce::XmlElement> tree;
    juce::Image before;
};
} // namespace

TEST_F(WindowManagerEditor, AMenuClosedByAClickElsewhereLeavesTheEditorAsItWas)
{
    openEditor();
    ASSERT_FALSE(HasFatalFailure());

    // The preset name opens the preset menu over the editor.
    ASSERT_TRUE(clickText(*window, *tree, "Default"));
    MessagePump::runFor(800);
    const auto open = captureWindow(window->nativeHandle());
    ASSERT_GT(differingPixels(before, open, 1), 1000) << "no menu opened";

    ASSERT_TRUE(clickOnDesktop());
    MessagePump::runFor(1000);
    const auto after = captureWindow(window->nativeHandle());
    const int stale = differingPixels(before, after, 1);
    EXPECT_EQ(stale, 0) << "pixels of the closed menu left on the editor";
    if (stale != 0)
        writeGalleryImage("window_manager_menu_left", after);
}

TEST_F(WindowManagerEditor, ATooltipThatGoesLeavesTheEditorAsItWas)
{
    writeOption("EnableTooltips", "1");
    openEditor();
    ASSERT_FALSE(HasFatalFailure());

    // Hovering the cutoff knob raises its tip; the pointer then leaves for the desktop.
    const auto* cutoff = findNamed(*tree, "Cutoff");
    ASSERT_NE(cutoff, nullptr);
    const auto at = boundsOf(*cutoff).getCentre();
    bool shown = false;
    for (int tries = 0; tries < 3 && !shown; ++tries)
    {
        ASSERT_TRUE(moveInWindow(window->nativeHandle(), at.x, at.y));
        MessagePump::runFor(1500);
        shown = differingPixels(before, captureWindow(window->nativeHandle()), 1) > 100;
    }
    ASSERT_TRUE(shown) << "no tooltip showed";

    parkPointer();
    MessagePump::runFor(1500);
    const auto after = captureWindow(window->nativeHandle());
    const int stale = differingPixels(before, after, 1);
    EXPECT_EQ(stale, 0) << "pixels of the tooltip left on the editor";
    if (stale != 0)
        writeGalleryImage("window_manager_tooltip_left", after);
    writeOption("EnableTooltips", "0");
}
} // namespace zezi::e2e
