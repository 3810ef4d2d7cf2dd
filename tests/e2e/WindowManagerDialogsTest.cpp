// The editor's own dialogs under a window manager, closed with the keyboard as a musician closes them: the
// editor shows itself again at once where the dialog was, without waiting for the pointer to move, and
// Escape cancels every dialog.
#include "DesktopWindows.h"
#include "HostEditorFixture.h"
#include "WindowCapture.h"
#include "support/Gallery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace zezi::e2e
{
namespace
{
constexpr const char* saveAsTitle = "Please name your Preset file...";
constexpr const char* deleteTitle = "Delete Preset?";

// The pixels of two pictures of one size that differ by more than a few levels in a channel.
int differingPixels(const juce::Image& a, const juce::Image& b)
{
    if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
        return std::numeric_limits<int>::max();
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            count += std::abs(p.getRed() - q.getRed()) > 2 || std::abs(p.getGreen() - q.getGreen()) > 2 ||
                             std::abs(p.getBlue() - q.getBlue()) > 2
                         ? 1
                         : 0;
        }
    return count;
}

// The buttons along the bottom of a dialog's picture, left to right: each is found by its outline's two
// upright edges, which run taller than any letter of the dialog's text.
std::vector<juce::Rectangle<int>> buttonsOf(const juce::Image& dialog)
{
    std::vector<juce::Rectangle<int>> buttons;
    if (!dialog.isValid())
        return buttons;
    const int w = dialog.getWidth(), h = dialog.getHeight(), tall = 16;
    const auto background = dialog.getPixelAt(w / 2, h - 4);
    auto differs = [&](int x, int y)
    {
        const auto p = dialog.getPixelAt(x, y);
        return std::abs(p.getRed() - background.getRed()) + std::abs(p.getGreen() - background.getGreen()) +
                   std::abs(p.getBlue() - background.getBlue()) >
               30;
    };
    for (int bottom = h - 6; bottom > h / 2 && buttons.empty(); --bottom)
    {
        std::vector<int> edges;
        for (int x = 4; x < w - 4; ++x)
        {
            bool upright = true;
            for (int y = bottom - tall; y <= bottom && upright; ++y)
                upright = differs(x, y);
            // An outline a few pixels wide counts once.
            if (upright && (edges.empty() || x > edges.back() + 3))
                edges.push_back(x);
            else if (upright)
                edges.back() = x;
        }
        if (edges.size() < 2 || edges.size() % 2 != 0)
            continue;
        for (size_t i = 0; i + 1 < edges.size(); i += 2)
            buttons.push_back({edges[i], bottom - tall, edges[i + 1] - edges[i], tall});
    }
    return buttons;
}

std::optional<DesktopWindow> shownWindow(const juce::String& title, int timeoutMs = 3000)
{
    for (int waited = 0; waited <= timeoutMs; waited += 100)
    {
        if (auto found = findShownDesktopWindow(title))
            return found;
        MessagePump::runFor(100);
    }
    return std::nullopt;
}

bool goneWithin(const juce::String& title, int timeoutMs = 3000)
{
    for (int waited = 0; waited <= timeoutMs; waited += 100)
    {
        if (!findShownDesktopWindow(title))
            return true;
        MessagePump::runFor(100);
    }
    return false;
}

class WindowManagerEditorDialogs : public HostEditorWithUserPresets
{
protected:
    void SetUp() override
    {
        HostEditorWithUserPresets::SetUp();
        if (!IsSkipped() && !windowManagerRuns())
            GTEST_SKIP() << "needs a window manager (scripts/with-display --wm)";
    }

    void TearDown() override
    {
        window.reset();
        plugin.reset();
        HostEditorWithUserPresets::TearDown();
    }

    void openEditor()
    {
        writeDarkMode("1");
        plugin = std::make_unique<zezi::host::PluginHost>(vst3Module());
        window = std::make_unique<EditorWindow>(plugin->instance());
        ASSERT_NE(window->getEditor(), nullptr);
        ASSERT_NE(treeOfWidth(1052), nullptr);
        parkPointer();
        MessagePump::runFor(500);
    }

    juce::String presetName() const
    {
        const auto state = plugin->saveState();
        return state != nullptr ? state->getStringAttribute("presetName") : juce::String();
    }

    // Picks the preset menu's item (counted from 1) with the keyboard and returns the window of that title
    // it opens, the pointer parked away from it.
    std::optional<DesktopWindow> openFromPresetMenu(int item, const juce::String& title)
    {
        auto tree = settledTree();
        if (tree == nullptr || !clickText(*window, *tree, presetName()))
            return std::nullopt;
        const auto menu = shownWindow("menu");
        if (!menu)
            return std::nullopt;
        MessagePump::runFor(300);
        for (int i = 0; i < item; ++i)
        {
            pressKeysIn(menu->handle, {"Down"});
            MessagePump::runFor(50);
        }
        pressKeysIn(menu->handle, {"Return"});
        parkPointer();
        auto dialog = shownWindow(title);
        MessagePump::runFor(500);
        return dialog;
    }

    // The same from the menu of the effect row's first frame, its items below the effect kinds' submenus.
    std::optional<DesktopWindow> openFromEffectMenu(int item, const juce::String& title)
    {
        auto tree = settledTree();
        if (tree == nullptr)
            return std::nullopt;
        const auto frames = findAll(*tree, "EffectController");
        const auto* button = frames.empty() ? nullptr : findNamed(*frames[0], "MenuButton");
        if (button == nullptr)
            return std::nullopt;
        const auto menu = openMenuOf(*window, *tree, *button);
        parkPointer();
        if (!menu)
            return std::nullopt;
        MessagePump::runFor(300);
        for (int i = 0; i < effectKindMenus + item; ++i)
        {
            pressKeysIn(menu->handle, {"Down"});
            MessagePump::runFor(50);
        }
        pressKeysIn(menu->handle, {"Return"});
        auto dialog = shownWindow(title);
        MessagePump::runFor(500);
        return dialog;
    }

    static constexpr int effectKindMenus = 8;

    // After a window closed, with no pointer movement: the editor as it shows against the editor drawn whole
    // again, and, where nothing was to change, against its picture from before.
    void expectEditorWhole(const juce::String& what, const juce::Image* before = nullptr)
    {
        MessagePump::runFor(800);
        const auto shown = captureWindow(window->nativeHandle());
        ASSERT_TRUE(exposeWholeWindow(window->nativeHandle()));
        MessagePump::runFor(800);
        const auto whole = captureWindow(window->nativeHandle());
        const int stale = differingPixels(shown, whole);
        EXPECT_LT(stale, 10) << what << ": pixels of the closed window left on the editor";
        if (before != nullptr)
            EXPECT_LT(differingPixels(*before, shown), 10) << what << ": the editor changed";
        if (stale >= 10)
            writeGalleryImage("dialog_left_" + what.replaceCharacter(' ', '_'), shown);
    }

    std::unique_ptr<zezi::host::PluginHost> plugin;
    std::unique_ptr<EditorWindow> window;
};
} // namespace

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
namespace
{
constexpr const char* loadTitle = "Please choose a Preset file...";
constexpr const char* replaceTitle = "Replace Preset?";
constexpr const char* notSavedTitle = "Preset Not Saved";

enum class Close
{
    escape,
    returnKey,
    cancelButton,
    confirmButton,
    returnOnFirstFile
};

// One dialog opened from a menu and closed as a musician closes it, the question its close raises answered
// in turn, and what that leaves.
struct DialogCase
{
    const char* what;
    bool effectMenu; // the effect frame's menu, else the preset bar's
    int menuItem;
    const char* title;
    const char* typed; // into the focused field before closing
    Close close;
    const char* question; // the alert the close raises, if any
    Close answer;
    const char* presetAfter;
    std::vector<const char*> presetFiles; // the user presets that exist afterwards
    bool editorUnchanged;                 // the editor shows as before the dialog opened
};

// Closes a shown dialog as `how` says. An alert's buttons read OK (or its only one), then Cancel; the file
// box's Cancel, then Save or Open at its right.
void closeDialog(const DesktopWindow& dialog, Close how, bool alert, const juce::String& what)
{
    MessagePump::runFor(300);
    const auto picture = captureWindow(dialog.handle);
    writeGalleryImage("dialog_" + what.replaceCharacter(' ', '_'), picture);
    const auto buttons = buttonsOf(picture);
    ASSERT_GE(buttons.size(), alert ? 1u : 2u) << "no buttons found on the dialog";
    const auto cancel = alert ? buttons.back() : buttons[buttons.size() - 2];
    const auto confirm = alert ? buttons.front() : buttons.back();
    switch (how)
    {
    case Close::escape:
        ASSERT_TRUE(pressKeys({"Escape"}));
        break;
    case Close::returnKey:
        ASSERT_TRUE(pressKeys({"Return"}));
        break;
    case Close::cancelButton:
        ASSERT_TRUE(clickInWindow(dialog.handle, cancel.getCentreX(), cancel.getCentreY()));
        break;
    case Close::confirmButton:
        ASSERT_TRUE(clickInWindow(dialog.handle, confirm.getCentreX(), confirm.getCentreY()));
        break;
    case Close::returnOnFirstFile:
        // The list's first row, under the path box.
        ASSERT_TRUE(clickInWindow(dialog.handle, 120, 95));
        MessagePump::runFor(300);
        ASSERT_TRUE(pressKeys({"Return"}));
        break;
    }
}
} // namespace

TEST_F(WindowManagerEditorDialogs,
       EveryDialogClosedByItsButtonsOrTheKeyboardDoesWhatItSaysAndLeavesTheEditorWhole)
{
    openEditor();
    ASSERT_FALSE(HasFatalFailure());

    constexpr auto none = Close::escape;
    // Run in order: each starts from what the cases before it left.
    const DialogCase cases[] = {
        {"save as cancel",
         false,
         2,
         saveAsTitle,
         "Owl",
         Close::cancelButton,
         nullptr,
         none,
         "Default",
         {},
         true},
        {"save as save",
         false,
         2,
         saveAsTitle,
         "Owl",
         Close::confirmButton,
         nullptr,
         none,
         "Owl",
         {"Owl"},
         false},
        {"save as return",
         false,
         2,
         saveAsTitle,
         "Wren",
         Close::returnKey,
         nullptr,
         none,
         "Wren",
         {"Owl", "Wren"},
         false},
        {"load escape", false, 3, loadTitle, "", Close::escape, nullptr, none, "Wren", {"Owl", "Wren"}, true},
        {"load cancel",
         false,
         3,
         loadTitle,
         "",
         Close::cancelButton,
         nullptr,
         none,
         "Wren",
         {"Owl", "Wren"},
         true},
        {"load return",
         false,
         3,
         loadTitle,
         "",
         Close::returnOnFirstFile,
         nullptr,
         none,
         "Owl",
         {"Owl", "Wren"},
         false},
        {"effect load escape",
         true,
         3,
         loadTitle,
         "",
         Close::escape,
         nullptr,
         none,
         "Owl",
         {"Owl", "Wren"},
         true},
        {"effect load cancel",
         true,
         3,
         loadTitle,
         "",
         Close::cancelButton,
         nullptr,
         none,
         "Owl",
         {"Owl", "Wren"},
         true},
        {"replace cancel",
         false,
         2,
         saveAsTitle,
         "Wren",
         Close::returnKey,
         replaceTitle,
         Close::cancelButton,
         "Owl",
         {"Owl", "Wren"},
         true},
        {"replace escape",
         false,
         2,
         saveAsTitle,
         "Wren",
         Close::confirmButton,
         replaceTitle,
         Close::escape,
         "Owl",
         {"Owl", "Wren"},
         true},
        {"replace ok",
         false,
         2,
         saveAsTitle,
         "Wren",
         Close::returnKey,
         replaceTitle,
         Close::confirmButton,
         "Wren",
         {"Owl", "Wren"},
         false},
        {"not saved ok",
         false,
         2,
         saveAsTitle,
         ".x",
         Close::returnKey,
         notSavedTitle,
         Close::confirmButton,
         "Wren",
         {"Owl", "Wren"},
         true},
        {"not saved escape",
         false,
         2,
         saveAsTitle,
         ".x",
         Close::returnKey,
         notSavedTitle,
         Close::escape,
         "Wren",
         {"Owl", "Wren"},
         true},
        {"delete cancel",
         false,
         5,
         deleteTitle,
         "",
         Close::cancelButton,
         nullptr,
         none,
         "Wren",
         {"Owl", "Wren"},
         true},
        {"delete ok",
         false,
         5,
         deleteTitle,
         "",
         Close::confirmButton,
         nullptr,
         none,
         "Default",
         {"Owl"},
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto before = captureWindow(window->nativeHandle());
        const auto dialog =
            c.effectMenu ? openFromEffectMenu(c.menuItem, c.title) : openFromPresetMenu(c.menuItem, c.title);
        ASSERT_TRUE(dialog.has_value()) << "the dialog did not open";
        if (juce::String(c.typed).isNotEmpty())
            ASSERT_TRUE(typeText(c.typed));
        closeDialog(*dialog, c.close, juce::String(c.title) == deleteTitle, c.what);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(goneWithin(c.title)) << "the dialog stayed open";
        if (c.question != nullptr)
        {
            const auto question = shownWindow(c.question);
            ASSERT_TRUE(question.has_value()) << "no question after the dialog";
            closeDialog(*question, c.answer, true, juce::String(c.what) + " question");
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_TRUE(goneWithin(c.question)) << "the question stayed open";
        }
        for (int waited = 0; waited < 3000 && presetName() != c.presetAfter; waited += 100)
            MessagePump::runFor(100);
        EXPECT_EQ(presetName().toStdString(), std::string(c.presetAfter));
        juce::StringArray files;
        for (const auto& f : userPresets().findChildFiles(juce::File::findFiles, false, "*.qmp"))
            files.add(f.getFileNameWithoutExtension());
        files.sort(false);
        juce::StringArray expected;
        for (const auto* name : c.presetFiles)
            expected.add(name);
        EXPECT_EQ(files.joinIntoString(","), expected.joinIntoString(","));
        expectEditorWhole(c.what, c.editorUnchanged ? &before : nullptr);
    }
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
        }
    }
}
} // namespace zezi::e2e
