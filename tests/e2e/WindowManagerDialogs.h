// The fixture of the tests that open the editor's own dialogs under a window manager: the editor in a host
// window, the dialogs found on the display by title, their buttons found in their pictures.
#pragma once

#include "DesktopWindows.h"
#include "HostEditorFixture.h"
#include "WindowCapture.h"
#include "support/Gallery.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

namespace zezi::e2e
{
inline constexpr const char* saveAsTitle = "Please name your Preset file...";
inline constexpr const char* deleteTitle = "Delete Preset?";

// The buttons along the bottom of a dialog's picture, left to right: each is found by its outline's two
// upright edges, which run taller than any letter of the dialog's text.
inline std::vector<juce::Rectangle<int>> buttonsOf(const juce::Image& dialog)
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

inline std::optional<DesktopWindow> shownWindow(const juce::String& title, int timeoutMs = 3000)
{
    for (int waited = 0; waited <= timeoutMs; waited += 100)
    {
        if (auto found = findShownDesktopWindow(title))
            return found;
        MessagePump::runFor(100);
    }
    return std::nullopt;
}

inline bool goneWithin(const juce::String& title, int timeoutMs = 3000)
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
        // No tip pops up where a clicked button leaves the pointer resting over the editor.
        writeOption("EnableTooltips", "0");
        plugin = std::make_unique<zezi::host::PluginHost>(vst3Module());
        window = std::make_unique<EditorWindow>(plugin->instance());
        ASSERT_NE(window->getEditor(), nullptr);
        ASSERT_NE(treeOfWidth(1052), nullptr);
        parkPointer();
        // The filter display measures its response for the first second or so (longer on a busy machine):
        // a picture taken before it settles is no picture of the editor at rest.
        ASSERT_TRUE(stillPicture(*window, 2).isValid());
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
        const int stale = differingPixels(shown, whole, 2);
        EXPECT_LT(stale, 10) << what << ": pixels of the closed window left on the editor";
        if (before != nullptr)
        {
            // A clicked button leaves the pointer over the editor, whose control there shows its hover.
            parkPointer();
            MessagePump::runFor(500);
            EXPECT_LT(differingPixels(*before, captureWindow(window->nativeHandle()), 2), 10)
                << what << ": the editor changed";
        }
        if (stale >= 10)
            writeGalleryImage("dialog_left_" + what.replaceCharacter(' ', '_'), shown);
    }

    std::unique_ptr<zezi::host::PluginHost> plugin;
    std::unique_ptr<EditorWindow> window;
};
} // namespace zezi::e2e
