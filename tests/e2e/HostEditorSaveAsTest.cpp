// "Save Preset As..." from the preset menu, as a musician uses it: the dialog's name field holds the keyboard
// when the dialog opens, so a name typed and Return save the preset without a click into the field. A name
// that is taken asks before it replaces the preset, and a preset that cannot be replaced (a full disk) stays
// as it was, with the reason told.
#include "DesktopWindows.h"
#include "HostEditorFixture.h"
#include "support/FullDisk.h"
#include "support/Gallery.h"

#include <map>

namespace zezi::e2e
{
namespace
{
constexpr const char* dialogTitle = "Please name your Preset file...";

// The vertical middles of the lines of text a menu's picture shows, top to bottom: runs of rows in which
// some pixels stand out from the menu's background (its most common colour).
std::vector<int> textLineMiddles(const juce::Image& menu)
{
    std::map<juce::uint32, int> counts;
    for (int y = 0; y < menu.getHeight(); ++y)
        for (int x = 0; x < menu.getWidth(); ++x)
            ++counts[menu.getPixelAt(x, y).getARGB()];
    juce::uint32 background = 0;
    int most = 0;
    for (const auto& [argb, count] : counts)
        if (count > most)
        {
            background = argb;
            most = count;
        }
    const juce::Colour b(background);
    const auto inked = [&](int y)
    {
        int ink = 0;
        // The outer pixels may be the menu's border.
        for (int x = 4; x < menu.getWidth() - 4; ++x)
        {
            const auto p = menu.getPixelAt(x, y);
            ink += std::abs(p.getRed() - b.getRed()) + std::abs(p.getGreen() - b.getGreen()) +
                               std::abs(p.getBlue() - b.getBlue()) >
                           120
                       ? 1
                       : 0;
        }
        return ink >= 2;
    };
    std::vector<int> middles;
    for (int y = 4, start = -1; y <= menu.getHeight() - 4; ++y)
    {
        const bool ink = y < menu.getHeight() - 4 && inked(y);
        if (ink && start < 0)
            start = y;
        else if (!ink && start >= 0)
        {
            middles.push_back((start + y - 1) / 2);
            start = -1;
        }
    }
    return middles;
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

class HostEditorSaveAs : public HostEditorWithUserPresets
{
protected:
    static juce::String presetNameOf(zezi::host::PluginHost& plugin)
    {
        const auto state = plugin.saveState();
        return state != nullptr ? state->getStringAttribute("presetName") : juce::String();
    }

    // Clicks the preset name, then "Save Preset As..." (the menu's second line) with the mouse, and
    // returns the dialog that opens, with the pointer parked away from it.
    std::optional<DesktopWindow> openSaveAs(const EditorWindow& window, const juce::String& presetName)
    {
        auto tree = settledTree();
        if (tree == nullptr || !clickText(window, *tree, presetName))
            return std::nullopt;
        const auto menu = shownWindow("menu");
        if (!menu)
            return std::nullopt;
        MessagePump::runFor(300);
        const auto lines = textLineMiddles(captureWindow(menu->handle));
        // Seven actions, then the factory and the user presets.
        EXPECT_GE(lines.size(), 9u);
        if (lines.size() < 2)
            return std::nullopt;
        if (!clickInWindow(menu->handle, menu->bounds.getWidth() / 3, lines[1]))
            return std::nullopt;
        // Typing goes to the window that holds the keyboard, never to the one under the pointer.
        parkPointer();
        auto dialog = shownWindow(dialogTitle);
        MessagePump::runFor(500);
        return dialog;
    }
};

TEST_F(HostEditorSaveAs, TheNameFieldTakesTheKeyboardWhenTheDialogOpens)
{
    writeDarkMode("1");
    zezi::host::PluginHost plugin(vst3Module());
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    ASSERT_EQ(presetNameOf(plugin), "Default");

    auto dialog = openSaveAs(window, "Default");
    ASSERT_TRUE(dialog.has_value()) << "no Save As dialog opened";
    ASSERT_TRUE(typeText("Night Owl"));
    MessagePump::runFor(500);
    writeGalleryImage("save_as_dialog_typed", captureWindow(dialog->handle));
    ASSERT_TRUE(pressKeys({"Return"}));
    const auto file = userPresets().getChildFile("Night Owl.qmp");
    for (int waited = 0; waited < 3000 && presetNameOf(plugin) != "Night Owl"; waited += 100)
        MessagePump::runFor(100);
    EXPECT_EQ(presetNameOf(plugin), "Night Owl");
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_FALSE(shownWindow(dialogTitle, 0).has_value()) << "the dialog stayed open";

    // The same name again: the question comes first, and OK replaces the preset.
    ASSERT_TRUE(file.deleteFile());
    ASSERT_TRUE(file.replaceWithText("older"));
    dialog = openSaveAs(window, "Night Owl");
    ASSERT_TRUE(dialog.has_value());
    ASSERT_TRUE(typeLine("Night Owl"));
    const auto question = shownWindow("Replace Preset?");
    ASSERT_TRUE(question.has_value()) << "no question before replacing";
    EXPECT_EQ(file.loadFileAsString(), "older");
    ASSERT_TRUE(pressKeysIn(question->handle, {"Return"}));
    for (int waited = 0; waited < 3000 && file.loadFileAsString() == "older"; waited += 100)
        MessagePump::runFor(100);
    const auto saved = juce::parseXML(file);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getStringAttribute("presetName"), "Night Owl");
}

// Replacing the user's preset where the disk has 8 KB or nothing left: the preset stays byte for byte, the
// bar keeps the name it showed, and the alert says the preset was not saved and why.
TEST_F(HostEditorSaveAs, ReplacingAPresetOnAFullDiskKeepsItAndSaysWhy)
{
    writeDarkMode("1");
    zezi::host::PluginHost plugin(vst3Module());
    ASSERT_TRUE(userPresets().createDirectory());
    const auto file = userPresets().getChildFile("Night Owl.qmp");
    // The user's preset: a whole patch, larger than the room left.
    auto older = plugin.saveState();
    ASSERT_NE(older, nullptr);
    older->setAttribute("presetName", "Night Owl");
    ASSERT_TRUE(file.replaceWithText(older->toString()));
    juce::MemoryBlock kept;
    ASSERT_TRUE(file.loadFileAsData(kept));
    ASSERT_GT(kept.getSize(), 8192u);

    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    for (const long long freeBytes : {8192LL, 0LL})
    {
        SCOPED_TRACE(std::to_string(freeBytes) + " bytes free");
        ASSERT_EQ(presetNameOf(plugin), "Default");
        const zezi::files::FullDisk full(userPresets(), freeBytes);
        ASSERT_TRUE(openSaveAs(window, "Default").has_value());
        ASSERT_TRUE(typeLine("Night Owl"));
        const auto question = shownWindow("Replace Preset?");
        ASSERT_TRUE(question.has_value());
        ASSERT_TRUE(pressKeysIn(question->handle, {"Return"}));

        const bool reported = expectSaveRefused(file, kept);
        EXPECT_EQ(presetNameOf(plugin), "Default");
        const auto tree = settledTree();
        ASSERT_NE(tree, nullptr);
        EXPECT_NE(findText(*tree, "Default"), nullptr) << "the bar shows the preset as saved";
        if (!reported)
            break;
    }
}

// A host that closes the instance while Save As or its question is open (the user closes the project) takes
// the window along, and nothing is written afterwards.
TEST_F(HostEditorSaveAs, ClosingTheInstanceBehindTheDialogOrItsQuestionTakesThemAlong)
{
    ASSERT_TRUE(userPresets().createDirectory());
    const auto file = userPresets().getChildFile("Night Owl.qmp");
    for (const bool question : {false, true})
    {
        SCOPED_TRACE(question ? "question open" : "Save As open");
        ASSERT_TRUE(file.replaceWithText("older"));
        {
            zezi::host::PluginHost plugin(vst3Module());
            EditorWindow window(plugin.instance());
            ASSERT_NE(window.getEditor(), nullptr);
            ASSERT_TRUE(openSaveAs(window, "Default").has_value());
            if (question)
            {
                ASSERT_TRUE(typeLine("Night Owl"));
                ASSERT_TRUE(shownWindow("Replace Preset?").has_value());
            }
        }
        MessagePump::runFor(500);
        EXPECT_FALSE(shownWindow(dialogTitle, 0).has_value()) << "Save As outlived its instance";
        EXPECT_FALSE(shownWindow("Replace Preset?", 0).has_value()) << "the question outlived its instance";
        EXPECT_EQ(file.loadFileAsString(), "older");
    }
}
} // namespace
} // namespace zezi::e2e
