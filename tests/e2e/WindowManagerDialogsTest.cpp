// The editor's own dialogs under a window manager, closed with the keyboard as a musician closes them: the
// editor shows itself again at once where the dialog was, without waiting for the pointer to move, and
// Escape cancels every dialog. The About window and the help menu leave the editor whole too.
#include "WindowManagerDialogs.h"

#include <algorithm>

namespace zezi::e2e
{
TEST_F(WindowManagerEditorDialogs, EveryDialogClosedByTheKeyboardLeavesTheEditorAsItShows)
{
    openEditor();
    ASSERT_FALSE(HasFatalFailure());
    const auto before = captureWindow(window->nativeHandle());

    // Save As, cancelled by Escape from its name field: nothing saved, the editor as before.
    auto dialog = openFromPresetMenu(2, saveAsTitle);
    ASSERT_TRUE(dialog.has_value()) << "no Save As dialog";
    EXPECT_GE(dialog->bounds.getWidth(), 400) << "the dialog came up at its smallest size";
    ASSERT_TRUE(typeText("Owl"));
    ASSERT_TRUE(pressKeys({"Escape"}));
    EXPECT_TRUE(goneWithin(saveAsTitle)) << "Escape left Save As open";
    EXPECT_FALSE(userPresets().getChildFile("Owl.qmp").exists());
    expectEditorWhole("save as escape", &before);

    // Save As confirmed by Return: the preset is saved under the typed name.
    dialog = openFromPresetMenu(2, saveAsTitle);
    ASSERT_TRUE(dialog.has_value());
    ASSERT_TRUE(typeLine("Owl"));
    EXPECT_TRUE(goneWithin(saveAsTitle));
    for (int waited = 0; waited < 3000 && presetName() != "Owl"; waited += 100)
        MessagePump::runFor(100);
    ASSERT_EQ(presetName(), "Owl");
    expectEditorWhole("save as return");

    // Delete, cancelled by Escape, then confirmed by Return.
    const auto saved = captureWindow(window->nativeHandle());
    auto question = openFromPresetMenu(5, deleteTitle);
    ASSERT_TRUE(question.has_value()) << "no question before deleting";
    ASSERT_TRUE(pressKeysIn(question->handle, {"Escape"}));
    EXPECT_TRUE(goneWithin(deleteTitle));
    EXPECT_TRUE(userPresets().getChildFile("Owl.qmp").existsAsFile());
    expectEditorWhole("delete escape", &saved);

    question = openFromPresetMenu(5, deleteTitle);
    ASSERT_TRUE(question.has_value());
    ASSERT_TRUE(pressKeysIn(question->handle, {"Return"}));
    EXPECT_TRUE(goneWithin(deleteTitle));
    for (int waited = 0; waited < 3000 && presetName() != "Default"; waited += 100)
        MessagePump::runFor(100);
    EXPECT_FALSE(userPresets().getChildFile("Owl.qmp").exists());
    expectEditorWhole("delete return");
}
} // namespace zezi::e2e

namespace zezi::e2e
{
TEST_F(WindowManagerEditorDialogs, TheAboutWindowClosedByEscapeOrTheLogoLeavesTheEditorWhole)
{
    openEditor();
    ASSERT_FALSE(HasFatalFailure());
    // The logo's invisible "about" button, (8, 8, 158, 18) inside the logo at (width - 195, 10).
    const juce::Point<int> logo{1052 - 195 + 8 + 158 / 2, 10 + 8 + 18 / 2};
    for (const bool byEscape : {true, false})
    {
        SCOPED_TRACE(byEscape ? "escape" : "logo");
        const auto before = captureWindow(window->nativeHandle());
        ASSERT_TRUE(clickInWindow(window->nativeHandle(), logo.x, logo.y));
        parkPointer();
        const auto about = shownWindow("About");
        ASSERT_TRUE(about.has_value()) << "no About window";
        MessagePump::runFor(500);
        if (byEscape)
            ASSERT_TRUE(pressKeys({"Escape"}));
        else
            ASSERT_TRUE(clickInWindow(window->nativeHandle(), logo.x, logo.y));
        EXPECT_TRUE(goneWithin("About")) << "the About window stayed open";
        // The second click leaves the pointer over the logo, which may show that it is under it.
        expectEditorWhole(byEscape ? "about escape" : "about logo", byEscape ? &before : nullptr);
        parkPointer();
        MessagePump::runFor(300);
    }
}

// A host hands the focus given to its own window on to the plug-in's, and one that does so late (its thread
// busy when the click came) moves it there after the About window took it: the Escape typed next then reaches
// the editor, which closes the About window as the window itself would.
TEST_F(WindowManagerEditorDialogs, AnEscapeTheHostHandsToTheEditorClosesTheAboutWindow)
{
    openEditor();
    ASSERT_FALSE(HasFatalFailure());
    const juce::Point<int> logo{1052 - 195 + 8 + 158 / 2, 10 + 8 + 18 / 2};
    ASSERT_TRUE(clickInWindow(window->nativeHandle(), logo.x, logo.y));
    parkPointer();
    const auto about = shownWindow("About");
    ASSERT_TRUE(about.has_value()) << "no About window";
    MessagePump::runFor(1500);
    ASSERT_TRUE(giveFocusTo(window->nativeHandle()));
    MessagePump::runFor(500);
    ASSERT_FALSE(hasFocus(about->handle)) << "the host window did not take the focus";
    ASSERT_TRUE(pressKeys({"Escape"}));
    EXPECT_TRUE(goneWithin("About")) << "the About window stayed open";
    parkPointer();
    MessagePump::runFor(300);
}
} // namespace zezi::e2e

namespace zezi::e2e
{
namespace
{
// The share of a picture's pixels that are near white.
double whiteShare(const juce::Image& image)
{
    int white = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            white += image.getPixelAt(x, y).getBrightness() > 0.85f ? 1 : 0;
    return image.isValid() ? (double)white / (image.getWidth() * image.getHeight()) : 1.0;
}

bool menuShows()
{
    const auto menu = findDesktopWindow("menu");
    return menu && menu->viewable;
}
} // namespace

TEST_F(WindowManagerEditorDialogs, TheHelpMenuIsDrawnInTheSkinAndClosesOnAClickElsewhereAndOnEscape)
{
    openEditor();
    ASSERT_FALSE(HasFatalFailure());
    const auto tree = settledTree();
    ASSERT_NE(tree, nullptr);
    const auto toolbars = findAll(*tree, "QMOVToolbar");
    ASSERT_EQ(toolbars.size(), 1u);
    auto buttons = findAll(*toolbars[0], "juce::DrawableButton");
    ASSERT_GE(buttons.size(), 2u);
    // The help button is the strip's rightmost.
    std::sort(buttons.begin(), buttons.end(),
              [](const auto* a, const auto* b) { return boundsOf(*a).getX() < boundsOf(*b).getX(); });
    const auto help = boundsOf(*buttons.back()).getCentre();

    for (int attempt = 0; attempt < 4; ++attempt)
    {
        SCOPED_TRACE("attempt " + juce::String(attempt));
        for (const bool byEscape : {false, true})
        {
            parkPointer();
            MessagePump::runFor(300);
            const auto before = captureWindow(window->nativeHandle());
            ASSERT_TRUE(clickInWindow(window->nativeHandle(), help.x, help.y));
            std::optional<DesktopWindow> menu;
            for (int waited = 0; waited < 3000 && !(menu && menu->viewable); waited += 100)
            {
                MessagePump::runFor(100);
                menu = findDesktopWindow("menu");
            }
            ASSERT_TRUE(menu && menu->viewable) << "no help menu";
            MessagePump::runFor(300);
            if (attempt == 0 && !byEscape)
            {
                const auto picture = captureWindow(menu->handle);
                writeGalleryImage("help_menu_dark", picture);
                EXPECT_LT(whiteShare(picture), 0.3) << "the help menu is not drawn in the dark skin";
            }
            if (byEscape)
                ASSERT_TRUE(pressKeys({"Escape"}));
            else
                ASSERT_TRUE(clickOnDesktop());
            bool closed = false;
            for (int waited = 0; waited < 2000 && !closed; waited += 100)
            {
                MessagePump::runFor(100);
                closed = !menuShows();
            }
            EXPECT_TRUE(closed) << (byEscape ? "Escape" : "a click elsewhere") << " left the help menu open";
            if (!closed)
                return;
            // Escape leaves the pointer over the help button, which shows that it is under it.
            expectEditorWhole(byEscape ? "help menu escape" : "help menu click elsewhere",
                              byEscape ? nullptr : &before);
        }
    }
}
} // namespace zezi::e2e
