// The editor's dialogs stand on the editor that opened them and are drawn at its scale, under a window
// manager, with the editor in the screen's corner, far from the screen's middle: each file box and alert is
// centred on the editor, and at twice the editor's size it is twice as large, its text too. A preset name
// holding a path separator is refused as a name at the first Return.
#include "WindowManagerDialogs.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace zezi::e2e
{
namespace
{
constexpr const char* loadTitle = "Please choose a Preset file...";
constexpr const char* replaceTitle = "Replace Preset?";
constexpr const char* notSavedTitle = "Preset Not Saved";
constexpr const char* tuningTitle = "Tuning Not Loaded";
constexpr int designWidth = 1052, designHeight = 710;

// The height of the first line of text from the top of a dialog's picture: the run of rows, below its
// top edge, in which some pixels stand out from the dialog's background.
int firstTextLineHeight(const juce::Image& dialog)
{
    if (!dialog.isValid())
        return 0;
    const auto background = dialog.getPixelAt(dialog.getWidth() / 2, 3);
    const auto inked = [&](int y)
    {
        int ink = 0;
        for (int x = 6; x < dialog.getWidth() - 6; ++x)
        {
            const auto p = dialog.getPixelAt(x, y);
            ink += std::abs(p.getRed() - background.getRed()) +
                               std::abs(p.getGreen() - background.getGreen()) +
                               std::abs(p.getBlue() - background.getBlue()) >
                           120
                       ? 1
                       : 0;
        }
        return ink >= 2;
    };
    int y = 4;
    while (y < dialog.getHeight() / 3 && !inked(y))
        ++y;
    const int top = y;
    while (y < dialog.getHeight() / 3 && inked(y))
        ++y;
    return y - top;
}

// A window's place once two looks 200 ms apart agree (within 3 s); none when the display lost it.
std::optional<juce::Rectangle<int>> standingBounds(void* handle)
{
    auto last = screenBoundsOf(handle);
    for (int waited = 0; last && waited < 3000; waited += 200)
    {
        MessagePump::runFor(200);
        const auto now = screenBoundsOf(handle);
        if (now == last)
            return now;
        last = now;
    }
    return last;
}

class WindowManagerEditorDialogPlacement : public WindowManagerEditorDialogs
{
protected:
    void TearDown() override
    {
        if (wroteUserTunings)
            userTunings().deleteRecursively();
        WindowManagerEditorDialogs::TearDown();
    }

    static juce::File userTunings()
    {
        return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
            .getChildFile("Rerazozed/Tunings");
    }

    // The user's tunings: a file cut in half, which the plug-in refuses, sorted first.
    void writeRefusedUserTuning()
    {
        wroteUserTunings = true;
        const auto text = juce::File(ZEZI_TEST_DATA_DIR)
                              .getParentDirectory()
                              .getParentDirectory()
                              .getChildFile("plugin/resources/tunings/Equal 19.tun")
                              .loadFileAsString();
        ASSERT_TRUE(text.isNotEmpty());
        userTunings().deleteRecursively();
        ASSERT_TRUE(userTunings().createDirectory());
        ASSERT_TRUE(userTunings()
                        .getChildFile("Equal 19 cut in half.tun")
                        .replaceWithText(text.substring(0, text.length() / 2)));
    }

    // Puts the host's window, and the editor in it, into the screen's top-left corner; its bounds there.
    juce::Rectangle<int> editorInTheCorner()
    {
        auto* top = window->getEditor()->getTopLevelComponent();
        top->setTopLeftPosition(0, 0);
        MessagePump::runFor(500);
        const auto bounds = screenBoundsOf(window->nativeHandle());
        return bounds.value_or(juce::Rectangle<int>());
    }

    // The editor at a panel scale of its window, once the panel reports it.
    void scaleEditor(double scale)
    {
        hostResize(*window->getEditor(), juce::roundToInt(designWidth * scale),
                   juce::roundToInt(designHeight * scale));
        const auto tree = treeWhere([scale](const juce::XmlElement& t)
                                    { return std::abs(t.getDoubleAttribute("scale") - scale) < 0.01; });
        ASSERT_NE(tree, nullptr);
        ASSERT_NEAR(tree->getDoubleAttribute("scale"), scale, 0.01);
    }

    // The question an answered dialog raises, once the dialog has gone.
    static std::optional<DesktopWindow> questionAfter(const juce::String& dialogTitle,
                                                      const juce::String& title)
    {
        EXPECT_TRUE(goneWithin(dialogTitle));
        auto question = shownWindow(title);
        MessagePump::runFor(500);
        return question;
    }

    bool wroteUserTunings = false;
};

// One of the editor's dialogs, how it is brought up and how it is closed again.
struct DialogCase
{
    const char* what;
    const char* title;
    std::function<std::optional<DesktopWindow>()> open;
    const char* closeKey;
    bool fileBox;
};
} // namespace

TEST_F(WindowManagerEditorDialogPlacement, EveryDialogStandsCentredOnItsEditorAtTheEditorsScale)
{
    ASSERT_TRUE(userPresets().createDirectory());
    writeRefusedUserTuning();
    ASSERT_FALSE(HasFatalFailure());
    openEditor();
    ASSERT_FALSE(HasFatalFailure());
    const auto state = plugin->saveState();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->writeTo(userPresets().getChildFile("Owl.qmp")));
    // A folder where the preset "Jay" would be written: saving over it fails.
    ASSERT_TRUE(userPresets().getChildFile("Jay.qmp").createDirectory());

    // Run in order: replacing "Owl" makes it the current preset, which the delete question names.
    const DialogCase cases[] = {
        {"save as", saveAsTitle, [&] { return openFromPresetMenu(2, saveAsTitle); }, "Escape", true},
        {"load", loadTitle, [&] { return openFromPresetMenu(3, loadTitle); }, "Escape", true},
        {"bad name", notSavedTitle,
         [&]
         {
             openFromPresetMenu(2, saveAsTitle);
             typeLine(".x");
             return questionAfter(saveAsTitle, notSavedTitle);
         },
         "Return", false},
        {"replace", replaceTitle,
         [&]
         {
             openFromPresetMenu(2, saveAsTitle);
             typeLine("Owl");
             return questionAfter(saveAsTitle, replaceTitle);
         },
         "Return", false},
        {"not written", notSavedTitle,
         [&]
         {
             openFromPresetMenu(2, saveAsTitle);
             typeLine("Jay");
             const auto replace = questionAfter(saveAsTitle, replaceTitle);
             if (!replace || !pressKeysIn(replace->handle, {"Return"}))
                 return std::optional<DesktopWindow>();
             return questionAfter(replaceTitle, notSavedTitle);
         },
         "Return", false},
        {"delete", deleteTitle, [&] { return openFromPresetMenu(5, deleteTitle); }, "Escape", false},
        {"tuning", tuningTitle,
         [&]
         {
             pickUserTuning(*window, 0);
             auto box = shownWindow(tuningTitle);
             MessagePump::runFor(500);
             return box;
         },
         "Return", false},
    };

    // What each dialog measures at the editor's own size: its size and its first line of text.
    std::map<std::string, std::pair<juce::Rectangle<int>, int>> atDesignSize;
    for (const double scale : {1.0, 2.0})
    {
        SCOPED_TRACE("editor at " + juce::String(juce::roundToInt(scale * 100)) + " %");
        if (scale != 1.0)
            scaleEditor(scale);
        ASSERT_FALSE(HasFatalFailure());
        const auto editor = editorInTheCorner();
        ASSERT_LT(editor.getTopLeft().getDistanceFrom({}), 40) << "the editor is not in the corner";
        ASSERT_NEAR(editor.getWidth(), designWidth * scale, 2.0);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.what);
            const auto dialog = c.open();
            ASSERT_TRUE(dialog.has_value()) << "the dialog did not open";
            const auto picture = captureWindow(dialog->handle);
            writeGalleryImage("dialog_placed_" + juce::String(c.what).replaceCharacter(' ', '_') + "_" +
                                  juce::String(juce::roundToInt(scale * 100)),
                              picture);
            // Where the dialog stands once it holds still: on a loaded machine the window manager may show
            // a new window before it has placed it. Its frame may move the dialog by its title bar.
            const auto placed = standingBounds(dialog->handle).value_or(dialog->bounds);
            EXPECT_LT(placed.getCentre().getDistanceFrom(editor.getCentre()), 40)
                << "the dialog at " << placed.toString() << " (first seen at " << dialog->bounds.toString()
                << ") is not centred on the editor at " << editor.toString();
            const int textHeight = c.fileBox ? firstTextLineHeight(picture) : 0;
            if (scale == 1.0)
                atDesignSize[c.what] = {placed, textHeight};
            else
            {
                const auto& [designBounds, designText] = atDesignSize[c.what];
                EXPECT_NEAR(placed.getWidth(), designBounds.getWidth() * scale, 4.0 * scale)
                    << "not drawn at the editor's scale";
                EXPECT_NEAR(placed.getHeight(), designBounds.getHeight() * scale, 4.0 * scale)
                    << "not drawn at the editor's scale";
                if (c.fileBox)
                {
                    EXPECT_GT(designText, 5);
                    EXPECT_NEAR(textHeight, designText * scale, designText * 0.25 * scale)
                        << "the text is not drawn at the editor's scale";
                }
            }
            ASSERT_TRUE(pressKeysIn(dialog->handle, {c.closeKey}));
            EXPECT_TRUE(goneWithin(c.title)) << "the dialog stayed open";
            parkPointer();
            MessagePump::runFor(300);
        }
    }
}

TEST_F(WindowManagerEditorDialogPlacement, ANameHoldingAPathSeparatorIsRefusedAtTheFirstReturn)
{
    openEditor();
    ASSERT_FALSE(HasFatalFailure());
    // A folder of the user's own among the presets is no way in for a typed name either.
    for (const bool folderExists : {false, true})
    {
        SCOPED_TRACE(folderExists ? "the folder a exists" : "no folder a");
        const auto folder = userPresets().getChildFile("a");
        if (folderExists)
        {
            ASSERT_TRUE(folder.createDirectory());
        }
        const auto dialog = openFromPresetMenu(2, saveAsTitle);
        ASSERT_TRUE(dialog.has_value()) << "no Save As dialog";
        ASSERT_TRUE(typeLine("a/b"));
        const auto alert = shownWindow(notSavedTitle);
        EXPECT_TRUE(alert.has_value()) << "the first Return gave no alert";
        if (alert)
        {
            ASSERT_TRUE(pressKeysIn(alert->handle, {"Return"}));
            EXPECT_TRUE(goneWithin(notSavedTitle));
        }
        // Still open (the Return only moved the box into the folder) or not: it goes now.
        if (findShownDesktopWindow(saveAsTitle))
            pressKeys({"Escape"});
        EXPECT_TRUE(goneWithin(saveAsTitle));
        EXPECT_EQ(folder.isDirectory(), folderExists) << "a folder was made of the name";
        EXPECT_TRUE(userPresets().findChildFiles(juce::File::findFiles, true, "*.qmp").isEmpty())
            << "a preset was written";
        EXPECT_EQ(presetName(), "Default");
    }
}
} // namespace zezi::e2e
