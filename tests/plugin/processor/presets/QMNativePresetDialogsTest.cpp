#include "processor/presets/QMNativePresetDialogs.h"

#include "support/FreshFolder.h"

#include <gtest/gtest.h>

namespace
{
// The chooser box the preset managers show where the system has no file dialog, built inside a parent so
// no display is needed: the folder, pattern and mode they ask for, and the file the name field names.
class QMNativePresetFileBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder =
            zezi::files::freshFolder(juce::File::getSpecialLocation(juce::File::tempDirectory), "file-box");
        ASSERT_TRUE(folder.isDirectory());
        ASSERT_TRUE(folder.getChildFile("One.qmp").replaceWithText("<ZEZI/>"));
        ASSERT_TRUE(folder.getChildFile("notes.txt").replaceWithText("not a preset"));
        parent.setSize(800, 600);
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;
    juce::Component parent;
};

TEST_F(QMNativePresetFileBox, BrowsesTheFolderForThePatternInTheModeAsked)
{
    for (const bool forSaving : {true, false})
    {
        SCOPED_TRACE(forSaving ? "save" : "open");
        QMNativePresetDialogs::FileBox box("Please name your Preset file...", folder, "*.qmp", forSaving,
                                           &parent);
        EXPECT_EQ(box.getWindow().getName(), "Please name your Preset file...");
        EXPECT_EQ(box.getWindow().getParentComponent(), &parent);
        EXPECT_EQ(box.getBrowser().getRoot(), folder);
        EXPECT_EQ(box.getBrowser().isSaveMode(), forSaving);
        EXPECT_TRUE(box.getBrowser().isFileSuitable(folder.getChildFile("One.qmp")));
        EXPECT_FALSE(box.getBrowser().isFileSuitable(folder.getChildFile("notes.txt")));
    }
}

TEST_F(QMNativePresetFileBox, TheNameFieldNamesTheChosenFileInTheFolder)
{
    QMNativePresetDialogs::FileBox box("Please name your Preset file...", folder, "*.qmp", true, &parent);
    auto* field = box.getNameField();
    // The field the box gives the keyboard to when it opens.
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->isReadOnly());
    EXPECT_TRUE(box.getBrowser().isParentOf(field));
    // Nothing typed names no file: the folder itself is no choice.
    EXPECT_EQ(box.getChosenFile(), juce::File());
    struct Case
    {
        const char* typed;
        juce::File expected;
    };
    for (const auto& c : {Case{"Night Owl", folder.getChildFile("Night Owl")},
                          Case{"Lead v1.2", folder.getChildFile("Lead v1.2")},
                          Case{"One.qmp", folder.getChildFile("One.qmp")}})
    {
        field->setText(c.typed, true);
        EXPECT_EQ(box.getChosenFile(), c.expected) << c.typed;
    }
}
} // namespace
