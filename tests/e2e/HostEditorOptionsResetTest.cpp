// The Options popup of an editor at 200 %: its "Reset Size" brings the editor back to its design size and
// leaves no popup at the old size over it.
#include "DesktopWindows.h"
#include "HostEditorFixture.h"
#include "support/Gallery.h"

namespace zezi::e2e
{
namespace
{
// JUCE names its popup menu windows "menu"; the one showing, if any.
std::optional<DesktopWindow> shownMenu()
{
    auto menu = findDesktopWindow("menu");
    return menu && menu->viewable ? menu : std::nullopt;
}

class HostEditorOptionsReset : public HostEditor
{
protected:
    // The tree once the panel shows at this scale (or the last one seen).
    std::unique_ptr<juce::XmlElement> treeAtScale(double scale)
    {
        std::unique_ptr<juce::XmlElement> tree;
        for (int tries = 0; tries < 8; ++tries)
        {
            tree = settledTree(3000);
            if (tree != nullptr && std::abs(tree->getDoubleAttribute("scale") - scale) < 1.0e-3)
                break;
        }
        return tree;
    }
};

TEST_F(HostEditorOptionsReset, ResetSizeAt200PercentLeavesNoPopupAtTheOldSize)
{
    writeDarkMode("1");
    zezi::host::PluginHost plugin(vst3Module());
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    hostResize(*window.getEditor(), 2104, 1420);
    auto tree = treeAtScale(2.0);
    ASSERT_NE(tree, nullptr);
    ASSERT_NEAR(tree->getDoubleAttribute("scale"), 2.0, 1.0e-3);
    ASSERT_FALSE(shownMenu().has_value());

    // The options button is the preset bar's first, (0, 0, 32, 32) inside it.
    const auto bars = findAll(*tree, "QMPresetMenu");
    ASSERT_EQ(bars.size(), 1u);
    const auto button = (boundsOf(*bars[0]).getTopLeft().toDouble() + juce::Point<double>(16.0, 16.0)) * 2.0;
    ASSERT_TRUE(clickInWindow(window.nativeHandle(), juce::roundToInt(button.x), juce::roundToInt(button.y)));
    parkPointer();
    std::optional<DesktopWindow> popup;
    for (int waited = 0; waited < 3000 && !popup; waited += 100)
    {
        MessagePump::runFor(100);
        popup = shownMenu();
    }
    ASSERT_TRUE(popup.has_value()) << "no options popup opened";
    // The 200 x 356 panel at twice its size.
    EXPECT_GE(popup->bounds.getWidth(), 400);
    EXPECT_GE(popup->bounds.getHeight(), 712);
    MessagePump::runFor(1000);
    writeGalleryImage("options_popup_200", captureWindow(popup->handle));

    // "Reset Size" is the panel's first row, (8, 8, 174, 24), below the menu's thin border.
    ASSERT_TRUE(clickInWindow(popup->handle, popup->bounds.getWidth() / 2, 2 * (2 + 8 + 12)));
    parkPointer();
    tree = treeAtScale(1.0);
    ASSERT_NE(tree, nullptr);
    EXPECT_NEAR(tree->getDoubleAttribute("scale"), 1.0, 1.0e-3);
    EXPECT_EQ(window.getEditor()->getWidth(), 1052);
    EXPECT_EQ(window.getEditor()->getHeight(), 710);

    // The popup closed, or shows at the new scale: nothing of the old size stays over the editor.
    MessagePump::runFor(500);
    const auto left = shownMenu();
    if (left.has_value())
    {
        EXPECT_LT(left->bounds.getWidth(), popup->bounds.getWidth() * 3 / 4)
            << "the popup stayed at the old size: " << left->bounds.toString();
    }
    writeGalleryImage("options_after_reset_size", captureWindow(window.nativeHandle()));
}
} // namespace
} // namespace zezi::e2e
