// The About window through the real module: a click on the logo shows it centred on the host's window,
// the next click or Escape hides it, and a click after either shows it again.
#include "DesktopWindows.h"
#include "HostEditorFixture.h"
#include "PointerClick.h"
#include "support/Gallery.h"
#include "support/ImageRegions.h"

namespace zezi::e2e
{
namespace
{
constexpr const char* aboutTitle = "About";
constexpr int creditsWidth = 600, creditsHeight = 406;

bool aboutShows()
{
    const auto about = findDesktopWindow(aboutTitle);
    return about.has_value() && about->viewable;
}

// Pumps messages until the About window shows (or no longer shows).
bool waitForAbout(bool shown, int timeoutMs = 3000)
{
    for (int waited = 0; waited < timeoutMs; waited += 50)
    {
        MessagePump::runFor(50);
        if (aboutShows() == shown)
            return true;
    }
    return false;
}

class HostEditorAbout : public HostEditor
{
protected:
    // The middle of the logo's invisible "about" button, (8, 8, 158, 18) inside the logo at
    // (width - 195, 10), in window pixels.
    static juce::Point<int> aboutButtonAt(int panelWidth, double scale)
    {
        const double x = panelWidth - 195 + 8 + 158 / 2, y = 10 + 8 + 18 / 2;
        return {juce::roundToInt(x * scale), juce::roundToInt(y * scale)};
    }

    void clickLogo(const EditorWindow& window, int panelWidth, double scale)
    {
        const auto at = aboutButtonAt(panelWidth, scale);
        ASSERT_TRUE(clickInWindow(window.nativeHandle(), at.x, at.y));
    }
};

TEST_F(HostEditorAbout, TheLogoShowsAndHidesTheAboutWindowCentredOnTheHostWindow)
{
    zezi::host::PluginHost plugin(vst3Module());
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    ASSERT_NE(settledTree(), nullptr);
    EXPECT_FALSE(aboutShows()) << "hidden until the logo is clicked";

    struct Size
    {
        int width, height, panelWidth;
        double scale;
    };
    for (const auto& size : {Size{1052, 710, 1052, 1.0}, Size{2104, 1420, 1052, 2.0}})
    {
        SCOPED_TRACE(size.width);
        hostResize(*window.getEditor(), size.width, size.height);
        ASSERT_NE(treeOfWidth(size.panelWidth), nullptr);

        clickLogo(window, size.panelWidth, size.scale);
        ASSERT_TRUE(waitForAbout(true));
        const auto about = findDesktopWindow(aboutTitle);
        const auto host = screenBoundsOf(window.nativeHandle());
        ASSERT_TRUE(about.has_value());
        ASSERT_TRUE(host.has_value());
        // At least the credits' size; a display without a window manager adds the toolkit's own frame.
        EXPECT_GE(about->bounds.getWidth(), creditsWidth);
        EXPECT_GE(about->bounds.getHeight(), creditsHeight);
        EXPECT_LE(about->bounds.getWidth(), creditsWidth + 40);
        EXPECT_LE(about->bounds.getHeight(), creditsHeight + 40);
        EXPECT_NEAR(about->bounds.getCentreX(), host->getCentreX(), 2);
        EXPECT_NEAR(about->bounds.getCentreY(), host->getCentreY(), 2);

        // The credits cover the window: black around the logo, the two dark panels, no red background.
        const auto image = captureWindow(about->handle);
        ASSERT_TRUE(image.isValid());
        writeGalleryImage("about_window", image);
        EXPECT_GT(probes::share(image, {2, 2, 10, 100}, juce::Colours::black, 8), 0.95f);
        EXPECT_GT(probes::share(image, {24, 120, 10, 100}, juce::Colour(0xff222222), 8), 0.9f);
        EXPECT_GT(probes::count(image, {22, 9, 562, 100}, juce::Colours::white, 60), 300);
        EXPECT_EQ(probes::count(image, image.getBounds(), juce::Colours::red, 40), 0);

        // A second click hides it.
        clickLogo(window, size.panelWidth, size.scale);
        EXPECT_TRUE(waitForAbout(false));
    }
}

// Escape only hides the window and leaves it on the desktop; the next click shows it again, the one after
// hides it.
TEST_F(HostEditorAbout, AfterEscapeTheNextClickShowsItAgain)
{
    zezi::host::PluginHost plugin(vst3Module());
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    ASSERT_NE(settledTree(), nullptr);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        clickLogo(window, 1052, 1.0);
        ASSERT_TRUE(waitForAbout(true));
        const auto about = findDesktopWindow(aboutTitle);
        ASSERT_TRUE(about.has_value());
        ASSERT_TRUE(pressEscapeIn(about->handle));
        EXPECT_TRUE(waitForAbout(false));
    }
    clickLogo(window, 1052, 1.0);
    EXPECT_TRUE(waitForAbout(true));
    clickLogo(window, 1052, 1.0);
    EXPECT_TRUE(waitForAbout(false));
}

TEST_F(HostEditorAbout, ClosingTheEditorTakesTheAboutWindowAlong)
{
    zezi::host::PluginHost plugin(vst3Module());
    {
        EditorWindow window(plugin.instance());
        ASSERT_NE(window.getEditor(), nullptr);
        ASSERT_NE(settledTree(), nullptr);
        clickLogo(window, 1052, 1.0);
        ASSERT_TRUE(waitForAbout(true));
    }
    EXPECT_TRUE(waitForAbout(false));
    // The next editor of the instance shows it again on a click.
    EditorWindow again(plugin.instance());
    ASSERT_NE(again.getEditor(), nullptr);
    ASSERT_NE(settledTree(), nullptr);
    clickLogo(again, 1052, 1.0);
    EXPECT_TRUE(waitForAbout(true));
}
} // namespace
} // namespace zezi::e2e
