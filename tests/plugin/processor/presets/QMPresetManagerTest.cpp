/*
 * Checks the behaviour shared by the preset managers: scanning folders into menus and one flat
 * list, stepping through it, loading, saving, naming and deleting. The tests drive a test manager
 * that records loads, saves, resets and other calls and can be told to fail a write or a delete,
 * with fake dialogs that replay queued files and answers and keep each request. Each test starts
 * from the same small factory and user folders, and that layout fixes the indices and menu ids
 * expected throughout. Factory presets come first in the list and user presets follow.
 */
#include "plugin/processor/presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace presettest;

namespace
{
// The content the test manager accepts as a preset; a file with another root, such as "<OTHER/>",
// is refused.
const juce::String preset = "<TEST/>";

struct PresetFolders : ::testing::Test
{
    // The two folders below are built from root, so it has to be declared first.
    juce::File root = QMPresetFolders::installedDataRoot().getChildFile("Manager");
    juce::File factory = root.getChildFile("Factory");
    juce::File user = root.getChildFile("User");

    void SetUp() override
    {
        clearPresetFolders();
        // Factory: Alpha, Bass/Two, an empty folder, a file of another kind and an upper-case extension.
        writeText(factory.getChildFile("Alpha.qmp"), preset);
        // The flat list comes out as Alpha, Two, Zed, Three at indices 0 to 3. The step and menu
        // id checks below count on this order, so adding a preset here shifts them.
        writeText(factory.getChildFile("Bass/Two.qmp"), preset);
        factory.getChildFile("Empty").createDirectory();
        writeText(factory.getChildFile("notes.txt"), "not a preset");
        writeText(factory.getChildFile("Zed.QMP"), preset);
        writeText(user.getChildFile("Three.qmp"), preset);
    }

    void TearDown() override { clearPresetFolders(); }

    // The names in the order of loading, repeats included, as the manager recorded them.
    juce::StringArray names(const TestPresetManager& m) const
    {
        juce::StringArray result;
        for (const auto& f : m.loaded)
            result.add(f.getFileNameWithoutExtension());
        return result;
    }
};
} // namespace

TEST_F(PresetFolders, ScanningFillsMenusWithRunningIdsAndOneFlatList)
{
    for (const int offset : {0, 200})
    {
        SCOPED_TRACE(offset);
        TestPresetManager m(factory, user, offset);
        m.rescan();
        const auto id = [offset](int n)
        {
            return juce::String(offset + n);
        };
        // In the described text a folder is its name with its items in brackets, and only files
        // take an id. The ids run on from the factory menu into the user menu and stand one above
        // the list index: Two is at index 1 and has id 2, or 202 with the offset of 200.
        EXPECT_EQ(describe(m.getFactoryPresetsMenu()),
                  id(1) + ":Alpha Bass[" + id(2) + ":Two] Empty[] " + id(3) + ":Zed");
        EXPECT_EQ(describe(m.getUserPresetsMenu()), id(4) + ":Three");
        EXPECT_EQ(m.numPresets, 4);
        EXPECT_EQ(m.presetFiles[1], factory.getChildFile("Bass/Two.qmp"));
        EXPECT_EQ(m.getFilePattern(), "*.qmp");
    }

    // A missing user folder is made; a missing factory folder gives an empty menu.
    user.deleteRecursively();
    TestPresetManager m(root.getChildFile("NoFactory"), user);
    m.rescan();
    EXPECT_TRUE(user.isDirectory());
    EXPECT_EQ(m.numPresets, 0);
    EXPECT_EQ(describe(m.getFactoryPresetsMenu()), "");
}

TEST_F(PresetFolders, SteppingWalksFactoryThenUserAndWrapsBothWays)
{
    TestPresetManager m(factory, user);
    m.rescan();
    // A step moves first and loads then, so from index 0 the first preset loaded is at 1. The five
    // steps reach 1, 2, 3, 0 and 1.
    for (int i = 0; i < 5; ++i)
        m.loadNextPreset();
    EXPECT_EQ(names(m).joinIntoString(","), "Two,Zed,Three,Alpha,Two") << "from index 0";
    m.loaded.clear();
    // The forward steps ended at index 1, so going back reaches 0, wraps to 3 and then 2.
    for (int i = 0; i < 3; ++i)
        m.loadPreviousPreset();
    EXPECT_EQ(names(m).joinIntoString(","), "Alpha,Three,Zed");
    EXPECT_EQ(m.getCurrentFile(), factory.getChildFile("Zed.QMP"));

    // Loading by the last item's id - 1, then stepping on, wraps to the first.
    m.loaded.clear();
    // The argument is the id less one, which is the list index: 3 for Three, the last of four. The
    // next step wraps to index 0.
    m.loadPresetByMenuId(4 - 1);
    m.loadNextPreset();
    EXPECT_EQ(names(m).joinIntoString(","), "Three,Alpha");
    EXPECT_EQ(m.getCurrentIndex(), 0);

    // The file getters move the index the same way without loading.
    m.loaded.clear();
    // The index is 0 at this point, so the previous one wraps to 3. An index outside the list,
    // such as 7 of 4, does not wrap but falls back to the first preset.
    EXPECT_EQ(m.getPreviousPresetFile(), user.getChildFile("Three.qmp"));
    EXPECT_EQ(m.getPresetFileAt(7), factory.getChildFile("Alpha.qmp")) << "not below the count: the first";
    EXPECT_TRUE(m.loaded.isEmpty());
}

TEST_F(PresetFolders, TheFoldersAreReadWhenFirstNeededAndLinksBackListEachPresetOnce)
{
    // Links back to the user folder (and from it up to the folder holding the factory one).
    for (const auto* name : {"again0", "again1", "again2", "again3"})
        ASSERT_EQ(::symlink(".", user.getChildFile(name).getFullPathName().toRawUTF8()), 0);
    // The target is relative to the folder the link lies in, so it leads to the factory folder
    // next to it. Followed blindly, it would list the factory presets a second time under the user
    // menu.
    ASSERT_EQ(::symlink("../Factory", user.getChildFile("factory").getFullPathName().toRawUTF8()), 0);

    TestPresetManager m(factory, user);
    EXPECT_EQ(m.getScanCount(), 0) << "nothing is read before it is needed";
    // The user menu is asked for first and still starts at id 4, so one scan must have read the
    // factory folder as well. The count of 1 after both menus confirms that the second request did
    // not read again.
    EXPECT_EQ(describe(m.getUserPresetsMenu()), "4:Three");
    EXPECT_EQ(describe(m.getFactoryPresetsMenu()), "1:Alpha Bass[2:Two] Empty[] 3:Zed");
    EXPECT_EQ(m.getScanCount(), 1);
    EXPECT_EQ(m.numPresets, 4);

    // Stepping first reads the folders too, and a manager marked stale reads them again.
    TestPresetManager stepping(factory, user);
    stepping.loadNextPreset();
    EXPECT_EQ(names(stepping).joinIntoString(","), "Two");
    // The place in the list survives the new scan: the next step goes on from Two to Zed instead
    // of starting over.
    stepping.markStale();
    stepping.loadNextPreset();
    EXPECT_EQ(stepping.getScanCount(), 2);
    EXPECT_EQ(names(stepping).joinIntoString(","), "Two,Zed");
    // The links go before TearDown clears the folders, so that the clearing meets no loops.
    for (const auto* name : {"again0", "again1", "again2", "again3", "factory"})
        ::unlink(user.getChildFile(name).getFullPathName().toRawUTF8());
}

TEST_F(PresetFolders, WithoutPresetsSteppingAndRandomLoadsDoNothing)
{
    factory.deleteRecursively();
    user.deleteRecursively();
    TestPresetManager m(factory, user);
    // The scan makes the user folder again but finds nothing, so the list is empty. Stepping, a
    // random pick and a load by index must all cope with a count of 0, where there is no first
    // preset to fall back to.
    m.rescan();
    m.setCurrentName("Kept");
    m.loadNextPreset();
    m.loadPreviousPreset();
    m.loadRandomPreset();
    m.loadPresetByMenuId(5);
    EXPECT_TRUE(m.loaded.isEmpty());
    EXPECT_EQ(m.getCurrentName(), "Kept");
}

TEST_F(PresetFolders, RandomLoadPicksAPresetOfTheList)
{
    // The offset of 200 applies to menu ids only. A random pick that mixed the two up would land
    // outside the list of four.
    TestPresetManager m(factory, user, 200);
    m.rescan();
    // A fixed seed makes picks drawn from std::rand repeat from run to run.
    std::srand(5);
    for (int i = 0; i < 20; ++i)
        m.loadRandomPreset();
    ASSERT_EQ(m.loaded.size(), 20);
    for (const auto& f : m.loaded)
        EXPECT_TRUE(m.presetFiles.contains(f));
    EXPECT_EQ(m.getCurrentFile(), m.presetFiles[m.getCurrentIndex()]);
}

TEST_F(PresetFolders, AFileThatHoldsNoPresetDoesNotBecomeTheCurrentFile)
{
    TestPresetManager m(factory, user);
    m.rescan();
    m.loadPresetFile(user.getChildFile("Three.qmp"));
    EXPECT_EQ(m.getCurrentFile(), user.getChildFile("Three.qmp"));

    // It has the right folder and extension, so only its content gives it away, after the manager
    // has tried to load it. The current file must then be empty rather than still Three, or Save
    // would write to a preset the user had moved on from.
    const auto foreign = writeText(user.getChildFile("Foreign.qmp"), "<OTHER/>");
    m.loadPresetFile(foreign);
    EXPECT_EQ(m.getCurrentFile(), juce::File());
    m.setCurrentName("Something");
    m.saveCurrentPreset();
    EXPECT_EQ(m.dialogs->choosers.size(), 1u) << "saving asks for a name instead of overwriting it";
    EXPECT_EQ(foreign.loadFileAsString(), "<OTHER/>");

    // A path with nothing at it changes nothing.
    m.loadPresetFile(user.getChildFile("Gone.qmp"));
    m.loadPresetFile({});
    // The two are Three and the refused Foreign: the record holds attempts, not successes. The
    // missing file and the empty path never got as far as an attempt.
    EXPECT_EQ(m.loaded.size(), 2);
}

TEST_F(PresetFolders, SaveAsNamesThePresetAndAsksBeforeReplacingOne)
{
    struct Case
    {
        const char* chosen; // below the user folder; nullptr cancels
        std::deque<bool> answers;
        const char* written; // nullptr when nothing is
        size_t questions;
    };
    // "Three.QMP" shows that the extension is recognised in any case and then replaced by the
    // family's own: the file becomes Three.qmp, which exists, so the replace question comes up.
    // ".txt" is not the family's, so it stays and ".qmp" follows it.
    const Case cases[] = {
        {"New Pad.txt", {}, "New Pad.txt.qmp", 0}, // another extension is part of the name
        {"Three.qmp", {false}, nullptr, 1},        // an existing preset: Cancel keeps it
        {"Three.qmp", {true}, "Three.qmp", 1},
        {"Three.QMP", {true}, "Three.qmp", 1}, // the family's extension in any case
        {nullptr, {}, nullptr, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chosen != nullptr ? c.chosen : "(cancelled)");
        // Puts the folder back to its starting state, since the earlier cases may have overwritten
        // Three or added the new file, and an existing file would change the number of questions.
        writeText(user.getChildFile("Three.qmp"), preset);
        user.getChildFile("New Pad.txt.qmp").deleteFile();
        TestPresetManager m(factory, user);
        m.rescan();
        m.setCurrentName("Before");
        // Neither a save with its new scan nor a cancelled one may move the place in the list, so
        // an index other than 0 is set to notice it.
        m.setCurrentIndex(2);
        // An empty juce::File is how the chooser reports a cancel.
        m.dialogs->files.push_back(c.chosen != nullptr ? user.getChildFile(c.chosen) : juce::File());
        m.dialogs->answers = c.answers;
        m.savePresetAs();

        ASSERT_EQ(m.dialogs->choosers.size(), 1u);
        EXPECT_EQ(m.dialogs->choosers[0].title, "Please name your Preset file...");
        EXPECT_EQ(m.dialogs->choosers[0].folder, user);
        EXPECT_EQ(m.dialogs->choosers[0].pattern, "*.qmp");
        EXPECT_TRUE(m.dialogs->choosers[0].forSaving);
        ASSERT_EQ(m.dialogs->questions.size(), c.questions);
        if (c.questions > 0)
        {
            EXPECT_EQ(m.dialogs->questions[0].title, "Replace Preset?");
        }
        EXPECT_EQ(m.saved.size(), c.written != nullptr ? 1 : 0);
        if (c.written != nullptr)
        {
            const auto file = user.getChildFile(c.written);
            EXPECT_EQ(m.saved[0], file);
            EXPECT_EQ(m.getCurrentFile(), file);
            EXPECT_EQ(m.getCurrentName(), file.getFileNameWithoutExtension());
            EXPECT_TRUE(m.presetFiles.contains(file)) << "rescanned";
        }
        else
        {
            EXPECT_EQ(m.getCurrentName(), "Before");
            EXPECT_EQ(m.getCurrentFile(), juce::File());
        }
        EXPECT_EQ(m.getCurrentIndex(), 2);
    }
}

// A preset name is one file name in the folder the chooser showed: separators, blank names and names too
// long for a file are refused with a message that says why, and nothing is written or created.
TEST_F(PresetFolders, SaveAsTakesANameAsOneFileInTheFolderOrSaysWhyNot)
{
    // Made in advance because the existing parent folder is what makes "Pads/Soft" acceptable.
    // "Pads/new/Soft" and "a/b/slashes" name folders that do not exist, so their slashes count as
    // part of the typed name and are refused.
    user.getChildFile("Pads").createDirectory();
    const juce::String longName = juce::String::repeatedString("x", 300);
    struct Case
    {
        juce::String typed;   // as the chooser hands it back, below the user folder
        juce::String written; // below the user folder; empty when refused
        juce::String because; // a part of the message when refused
    };
    // The name is judged without the extension and without blanks around it. "  Warm Pad  .qmp"
    // loses ".qmp", is trimmed to "Warm Pad" and gets the extension back, while "   .qmp" goes the
    // same way and ends up blank, so it is refused.
    const Case cases[] = {
        {"Warm Pad", "Warm Pad.qmp", {}},
        {"  Warm Pad  .qmp", "Warm Pad.qmp", {}}, // blanks around the name are dropped
        {"Pads/Soft", "Pads/Soft.qmp", {}},       // a folder the user went into
        {"my.patch.v2", "my.patch.v2.qmp", {}},   // full stops belong to the name
        {"Lead v1.2", "Lead v1.2.qmp", {}},
        {"Lead v1.2.qmp", "Lead v1.2.qmp", {}},
        {"a/b/slashes", {}, "\"/\""},
        {"Pads/new/Soft", {}, "\"/\""},
        {"back\\slash", {}, "\\"},
        {"   ", {}, "name"},
        {"   .qmp", {}, "name"},
        {"Pads", {}, "name"}, // a folder, not a file
        {".hidden", {}, "full stop"},
        {"tab\tname", {}, "control"},
        {longName, {}, "100 characters"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed.substring(0, 40));
        TestPresetManager m(factory, user);
        m.rescan();
        m.setCurrentName("Before");
        m.dialogs->files.push_back(user.getChildFile(c.typed));
        m.savePresetAs();

        if (c.written.isNotEmpty())
        {
            const auto file = user.getChildFile(c.written);
            EXPECT_TRUE(m.dialogs->errors.empty());
            ASSERT_EQ(m.saved.size(), 1);
            EXPECT_EQ(m.saved[0], file);
            EXPECT_TRUE(file.existsAsFile());
            EXPECT_EQ(m.getCurrentName(), file.getFileNameWithoutExtension());
            // Deleted so that the refused cases further down still find Three.qmp as the only
            // file.
            file.deleteFile();
            continue;
        }
        EXPECT_TRUE(m.saved.isEmpty());
        EXPECT_EQ(m.getCurrentName(), "Before");
        ASSERT_EQ(m.dialogs->errors.size(), 1u);
        EXPECT_EQ(m.dialogs->errors[0].title, "Preset Not Saved");
        EXPECT_TRUE(m.dialogs->errors[0].message.contains(c.because)) << m.dialogs->errors[0].message;
        // A refused name must not leave behind the folders its slashes would have needed.
        for (const auto* made : {"a", "Pads/new"})
            EXPECT_FALSE(user.getChildFile(made).exists()) << made;
        juce::Array<juce::File> left;
        user.findChildFiles(left, juce::File::findFiles, true);
        EXPECT_EQ(left.size(), 1) << "only Three.qmp";
    }
}

// Alerts name presets and folders without running off the screen, however long the name on disk.
TEST_F(PresetFolders, MessagesShortenLongNamesAndPaths)
{
    // The name is 180 characters and the folder 150, so either one shown in full would break the
    // limits checked below.
    const auto longName = juce::String::repeatedString("Long", 45);
    const auto deep = user.getChildFile(juce::String::repeatedString("folder", 25));
    const auto existing = writeText(deep.getChildFile(longName + ".qmp"), preset);
    TestPresetManager m(factory, user);
    m.rescan();
    // Loading comes first because Save and Delete both act on the current file. The name is then
    // set to the long one, as the messages quote it.
    m.loadPresetFile(existing);
    m.setCurrentName(longName);
    m.failSaves = true;
    m.saveCurrentPreset();
    m.failDeletes = true;
    m.dialogs->answers.push_back(true);
    m.deleteCurrentPreset();

    // Three messages in all: the failed save and the failed delete as errors, and the delete
    // question.
    std::vector<FakePresetDialogs::Request> shown = m.dialogs->errors;
    shown.insert(shown.end(), m.dialogs->questions.begin(), m.dialogs->questions.end());
    ASSERT_EQ(shown.size(), 3u);
    for (const auto& r : shown)
    {
        SCOPED_TRACE(r.title);
        EXPECT_LT(r.message.length(), 160) << r.message;
        juce::StringArray words;
        // A run of characters without a space cannot be wrapped, so each word has its own limit
        // besides that of the whole message.
        words.addTokens(r.message, " ", "");
        for (const auto& w : words)
            EXPECT_LE(w.length(), 48) << w;
    }
}

TEST_F(PresetFolders, SaveOverwritesAUserPresetButNeverTheDefaultOrAFactoryOne)
{
    TestPresetManager m(factory, user);
    m.rescan();
    m.saveCurrentPreset(); // "Default" without a file
    EXPECT_EQ(m.dialogs->choosers.size(), 1u);

    // A factory preset can be the current file, yet Save must go to the chooser as it does for
    // "Default", and the file must keep its content.
    m.loadPresetFile(factory.getChildFile("Bass/Two.qmp"));
    m.saveCurrentPreset();
    EXPECT_EQ(m.dialogs->choosers.size(), 2u);
    EXPECT_EQ(factory.getChildFile("Bass/Two.qmp").loadFileAsString(), preset);

    m.loadPresetFile(user.getChildFile("Three.qmp"));
    // The edited name does not survive a successful save in place: the file decides, so both the
    // name shown and the one written inside become "Three".
    m.setCurrentName("Edited");
    m.saveCurrentPreset();
    EXPECT_EQ(m.dialogs->choosers.size(), 2u) << "no question for the user's own preset";
    EXPECT_EQ(m.getCurrentName(), "Three");
    EXPECT_EQ(user.getChildFile("Three.qmp").loadFileAsString(), "<TEST name=\"Three\"/>");

    // A write that fails is reported, and the name stays as it was.
    m.failSaves = true;
    m.setCurrentName("Before");
    m.dialogs->files.push_back(user.getChildFile("Fails.qmp"));
    m.savePresetAs();
    ASSERT_EQ(m.dialogs->errors.size(), 1u);
    EXPECT_EQ(m.dialogs->errors[0].title, "Preset Not Saved");
    EXPECT_TRUE(m.dialogs->errors[0].message.endsWith(": No space left on device.")) << "the reason is told";
    EXPECT_EQ(m.getCurrentName(), "Before");

    // Saving the current preset in place fails the same way, and its name stays.
    m.loadPresetFile(user.getChildFile("Three.qmp"));
    // Contrast with the save in place above, which turned "Edited" into "Three". After a failed
    // write the name, like the current file, must stay untouched.
    m.setCurrentName("Edited");
    m.saveCurrentPreset();
    ASSERT_EQ(m.dialogs->errors.size(), 2u);
    EXPECT_TRUE(m.dialogs->errors[1].message.endsWith(": No space left on device."));
    EXPECT_EQ(m.getCurrentName(), "Edited");
    EXPECT_EQ(m.getCurrentFile(), user.getChildFile("Three.qmp"));
}

TEST_F(PresetFolders, DeleteAsksRemovesAndResetsOrReportsAFailureAndKeepsThePreset)
{
    const auto three = user.getChildFile("Three.qmp");
    struct Case
    {
        const char* name;
        bool answer, failDelete;
        size_t questions;
        bool gone;
    };
    // From top to bottom: "Default" is never asked about or deleted, Cancel keeps the preset, a
    // delete that fails after OK is reported and keeps it, and a delete that works removes it.
    const Case cases[] = {{"Default", true, false, 0, false},
                          {"Three", false, false, 1, false},
                          {"Three", true, true, 1, false},
                          {"Three", true, false, 1, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.answer ? " OK" : " Cancel") + (c.failDelete ? " failing" : ""));
        writeText(three, preset);
        TestPresetManager m(factory, user);
        m.rescan();
        m.loadPresetFile(three);
        // Set after the load, so in the "Default" case there is a current file on disk and the
        // name alone prevents the delete.
        m.setCurrentName(c.name);
        m.failDeletes = c.failDelete;
        // Queued in the "Default" case too, where no question is asked and the answer stays
        // unused.
        m.dialogs->answers.push_back(c.answer);
        m.deleteCurrentPreset();

        ASSERT_EQ(m.dialogs->questions.size(), c.questions);
        if (c.questions > 0)
        {
            EXPECT_EQ(m.dialogs->questions[0].title, "Delete Preset?");
            // The question tells what follows the delete: the sound goes back to the defaults.
            EXPECT_EQ(m.dialogs->questions[0].message, "Are you sure that you wish to delete 'Three'? The "
                                                       "current sound is then reset to the defaults.");
        }
        EXPECT_EQ(three.existsAsFile(), !c.gone);
        EXPECT_EQ(m.dialogs->errors.size(), c.failDelete ? 1u : 0u);
        if (c.gone)
        {
            EXPECT_EQ(m.getCurrentName(), "Default");
            EXPECT_EQ(m.getCurrentFile(), juce::File());
            EXPECT_EQ(m.resets, 1);
            EXPECT_FALSE(m.presetFiles.contains(three));
        }
        else
        {
            // Cancelling and failing both leave name, file and sound as they were; the reset
            // belongs to a completed delete only.
            EXPECT_EQ(m.getCurrentName(), c.name);
            EXPECT_EQ(m.getCurrentFile(), three);
            EXPECT_EQ(m.resets, 0);
        }
    }
}

TEST_F(PresetFolders, ResetRandomizeUnlockAndTheChooserLoad)
{
    TestPresetManager m(factory, user);
    m.rescan();
    // The argument is the list index, so this loads Zed at 2. Randomising then drops the name and
    // the file but not the index, whereas the reset goes back to 0.
    m.loadPresetByMenuId(2);
    m.randomizeCurrent();
    EXPECT_EQ(m.getCurrentName(), "Random");
    EXPECT_EQ(m.getCurrentFile(), juce::File());
    EXPECT_EQ(m.getCurrentIndex(), 2) << "a randomisation keeps the place in the list";
    m.resetToDefaultPreset();
    EXPECT_EQ(m.getCurrentName(), "Default");
    EXPECT_EQ(m.getCurrentIndex(), 0);
    m.unlockAllLocks();
    EXPECT_EQ(m.randomizations, 1);
    EXPECT_EQ(m.resets, 1);
    EXPECT_EQ(m.unlocks, 1);

    // Handed out in order, one for each chooser: the empty file cancels the first and the second
    // gets Three. The second request is then looked up as choosers[1].
    m.dialogs->files = {juce::File(), user.getChildFile("Three.qmp")};
    m.loadPresetWithChooser();
    EXPECT_EQ(m.getCurrentFile(), juce::File()) << "cancelled";
    m.loadPresetWithChooser();
    EXPECT_EQ(m.getCurrentFile(), user.getChildFile("Three.qmp"));
    EXPECT_EQ(m.dialogs->choosers[1].title, "Please choose a Preset file...");
    EXPECT_FALSE(m.dialogs->choosers[1].forSaving);
}
