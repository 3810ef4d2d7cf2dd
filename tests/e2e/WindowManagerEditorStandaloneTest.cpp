// The standalone program under a window manager, as a musician runs it: with the editor dragged to twice
// its design size, the program's own title bar grows with it and its Options button opens its menu at that
// scale, where the button is drawn.
#include "DesktopWindows.h"
#include "HostEditorFixture.h"
#include "WindowCapture.h"
#include "support/Gallery.h"

#include <gtest/gtest.h>

namespace zezi::e2e
{
namespace
{
constexpr const char* programTitle = "Rerazozed ZEZI";
constexpr int designWidth = 1052, designHeight = 710;
// The toolkit's title bar at 100 %, and the middle of the Options button in it.
constexpr int titleBarHeight = 26;
const juce::Point<int> optionsButtonMiddle{38, 15};

class WindowManagerEditorStandalone : public HostEditor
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
        if (program.isRunning())
            program.kill();
        HostEditor::TearDown();
    }

    // The program's window once its size holds still.
    std::optional<DesktopWindow> settledWindow()
    {
        std::optional<DesktopWindow> last;
        for (int waited = 0, stable = 0; waited < 10000 && stable < 600; waited += 200)
        {
            MessagePump::runFor(200);
            const auto now = findShownDesktopWindow(programTitle);
            stable = now && last && now->bounds == last->bounds ? stable + 200 : 0;
            last = now;
        }
        return last;
    }

    // The tree once the panel reports a scale near this one.
    std::unique_ptr<juce::XmlElement> treeAtScale(double scale)
    {
        return treeWhere([scale](const juce::XmlElement& t)
                         { return std::abs(t.getDoubleAttribute("scale") - scale) < 0.05; });
    }

    // Clicks the Options button where it is drawn at this scale and measures the menu it opens; closes it.
    std::optional<juce::Rectangle<int>> optionsMenu(const DesktopWindow& window, float scale,
                                                    const juce::String& picture)
    {
        const auto at = optionsButtonMiddle.toFloat() * scale;
        if (!clickInWindow(window.handle, juce::roundToInt(at.x), juce::roundToInt(at.y)))
            return std::nullopt;
        std::optional<DesktopWindow> menu;
        for (int waited = 0; waited < 3000 && !(menu && menu->viewable); waited += 100)
        {
            MessagePump::runFor(100);
            menu = findShownDesktopWindow("menu");
        }
        if (!(menu && menu->viewable))
            return std::nullopt;
        MessagePump::runFor(300);
        writeGalleryImage(picture, captureWindow(menu->handle));
        pressEscapeIn(menu->handle);
        for (int waited = 0; waited < 3000 && findShownDesktopWindow("menu"); waited += 100)
            MessagePump::runFor(100);
        return menu->bounds;
    }

    juce::ChildProcess program;
};
} // namespace

TEST_F(WindowManagerEditorStandalone, TheTitleBarAndTheOptionsMenuFollowTheEditorsScale)
{
    writeDarkMode("1");
    // At the screen's top left, so there is room below and right for the window at 200 %.
    juce::PropertiesFile::Options options;
    options.applicationName = programTitle;
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    {
        juce::PropertiesFile settings(options);
        settings.setValue("windowX", 0);
        settings.setValue("windowY", 0);
        ASSERT_TRUE(settings.saveIfNeeded());
    }
    ASSERT_TRUE(program.start(juce::StringArray{ZEZI_STANDALONE_PATH}, 0));
    auto window = settledWindow();
    ASSERT_TRUE(window.has_value()) << "the program shows no window";
    ASSERT_NE(treeAtScale(1.0), nullptr);
    const auto small = window->bounds;
    const auto menuAtFullSize = optionsMenu(*window, 1.0f, "standalone_options_menu_100");
    ASSERT_TRUE(menuAtFullSize.has_value()) << "the Options button opened no menu";

    // The editor's corner dragged as far again as the design is large, to 200 %.
    const int border = (small.getWidth() - designWidth) / 2;
    const juce::Point<int> corner{small.getWidth() - border - 4, small.getHeight() - border - 4};
    ASSERT_TRUE(dragInWindow(window->handle, corner.x, corner.y, corner.x + designWidth,
                             corner.y + designHeight, [] { MessagePump::runFor(30); }));
    parkPointer();
    const auto tree =
        treeWhere([](const juce::XmlElement& t) { return t.getDoubleAttribute("scale") > 1.9; });
    ASSERT_NE(tree, nullptr);
    const auto scale = (float)tree->getDoubleAttribute("scale");
    window = settledWindow();
    ASSERT_TRUE(window.has_value());
    ASSERT_NEAR(scale, 2.0f, 0.1f) << "the window is " << window->bounds.toString() << ", "
                                   << small.toString() << " before the drag from " << corner.toString()
                                   << (program.isRunning() ? "" : "; the program has ended");
    writeGalleryImage("standalone_200", captureWindow(window->handle));

    // The title bar grew by as much as the editor's scale asks: the window grew by that beyond the editor.
    const int editorGrowth = juce::roundToInt(designHeight * scale) - designHeight;
    EXPECT_NEAR(window->bounds.getHeight() - small.getHeight() - editorGrowth,
                titleBarHeight * (scale - 1.0f), 2.0f)
        << "the window is " << window->bounds.toString() << " at " << scale << ", " << small.toString()
        << " at 100 %";
    const auto menu = optionsMenu(*window, scale, "standalone_options_menu_200");
    ASSERT_TRUE(menu.has_value()) << "no menu where the Options button is drawn at " << scale;
    EXPECT_NEAR((double)menu->getHeight() / menuAtFullSize->getHeight(), scale, 0.1)
        << menu->getHeight() << " px high, " << menuAtFullSize->getHeight() << " at 100 %";
    EXPECT_NEAR((double)menu->getWidth() / menuAtFullSize->getWidth(), scale, 0.1)
        << menu->getWidth() << " px wide, " << menuAtFullSize->getWidth() << " at 100 %";
}
} // namespace zezi::e2e
