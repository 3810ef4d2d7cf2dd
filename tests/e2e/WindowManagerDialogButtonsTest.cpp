// Every preset dialog and file chooser the editor opens, closed by a click on its Cancel or OK button, by
// Escape or by Return, under a window manager: each close does what its button says, and the editor shows
// whole at once where the dialog was.
#include "PointerClick.h"
#include "WindowManagerDialogs.h"

#include <string>
#include <vector>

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
        // The last case's click on a question, which stands over the editor, left the pointer resting over
        // a control that shows its hover.
        parkPointer();
        MessagePump::runFor(300);
        const auto before = captureWindow(window->nativeHandle());
        const auto dialog =
            c.effectMenu ? openFromEffectMenu(c.menuItem, c.title) : openFromPresetMenu(c.menuItem, c.title);
        ASSERT_TRUE(dialog.has_value()) << "the dialog did not open";
        if (juce::String(c.typed).isNotEmpty())
        {
            ASSERT_TRUE(typeText(c.typed));
        }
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
