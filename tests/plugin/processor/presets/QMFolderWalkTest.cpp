#include "processor/presets/QMFolderWalk.h"
#include "support/FreshFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct FolderWalk : ::testing::Test
{
    juce::File scratch =
        zezi::files::freshFolder(juce::File::getSpecialLocation(juce::File::tempDirectory), "walk");
    juce::File root = scratch.getChildFile("root");

    void TearDown() override
    {
        // The links go first (a recursive listing would follow them round), so nothing is removed through
        // them.
        for (const auto& path : links)
            ::unlink(path.toRawUTF8());
        scratch.deleteRecursively();
    }

    static void write(const juce::File& file) { ASSERT_TRUE(file.create().wasOk()); }

    void link(const char* target, const juce::File& at)
    {
        ASSERT_EQ(::symlink(target, at.getFullPathName().toRawUTF8()), 0);
        links.add(at.getFullPathName());
    }

    juce::StringArray links;

    // The tree as text: a folder's entries in order, sub-folders with theirs in brackets.
    static juce::String describe(const QMFolderWalk::Folder& folder)
    {
        juce::StringArray parts;
        for (const auto& entry : folder.entries)
            parts.add(entry.folder != nullptr ? entry.file.getFileName() + "[" + describe(*entry.folder) + "]"
                                              : entry.file.getFileName());
        return parts.joinIntoString(" ");
    }
};
} // namespace

TEST_F(FolderWalk, EveryRealFolderIsListedOnceWhateverLinksLeadToIt)
{
    write(root.getChildFile("a.qmp"));
    write(root.getChildFile("b/c/deep.qmp"));
    write(root.getChildFile("b/notes.txt"));
    write(scratch.getChildFile("beside/near.qmp"));
    // Four links back to the folder itself, one up to its parent, one down into its own tree.
    for (const auto* name : {"again0", "again1", "again2", "again3"})
        link(".", root.getChildFile(name));
    link("..", root.getChildFile("up"));
    link("b/c", root.getChildFile("0-into-c"));
    link("/nowhere/at/all", root.getChildFile("dangling.qmp"));

    const QMFolderWalk walk({root}, ".qmp", {});
    EXPECT_FALSE(walk.wasCut());
    ASSERT_EQ(walk.getNumRoots(), 1);
    // The parent is read through "up" (the root in it already was), the folder inside the tree only where
    // it really is; a dangling link is listed as a file.
    EXPECT_EQ(describe(walk.getRoot(0)), "a.qmp b[c[deep.qmp]] dangling.qmp up[beside[near.qmp]]");
    juce::Array<juce::File> files;
    QMFolderWalk::collectFiles(walk.getRoot(0), files);
    EXPECT_EQ(files.size(), 4);
    EXPECT_EQ(files[1], root.getChildFile("b/c/deep.qmp"));
}

TEST_F(FolderWalk, ARootReachedBeforeReadsEmptyAndMissingRootsToo)
{
    write(root.getChildFile("Presets/one.tun"));
    link("root/Presets", scratch.getChildFile("linked"));
    const QMFolderWalk walk({root.getChildFile("Presets"), scratch.getChildFile("linked"), juce::File(),
                             scratch.getChildFile("missing"), root.getChildFile("Presets/one.tun")},
                            "tun", {});
    ASSERT_EQ(walk.getNumRoots(), 5);
    EXPECT_EQ(describe(walk.getRoot(0)), "one.tun");
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(walk.getRoot(i).entries.empty()) << i;
}

TEST_F(FolderWalk, DepthEntriesAndTimeAreBounded)
{
    // Five folders deep, a file at every level.
    auto folder = root;
    for (int level = 0; level < 6; ++level)
    {
        write(folder.getChildFile("f" + juce::String(level) + ".qmp"));
        folder = folder.getChildFile("d" + juce::String(level));
    }
    // A folder deeper than the bound is listed, not read.
    const QMFolderWalk shallow({root}, "qmp", {2, 1000, 1000.0});
    EXPECT_EQ(describe(shallow.getRoot(0)), "d0[d1[d2[] f2.qmp] f1.qmp] f0.qmp");

    // Breadth first: what the entry bound leaves out lies deepest.
    const QMFolderWalk few({root}, "qmp", {16, 6, 1000.0});
    EXPECT_EQ(few.getNumEntriesRead(), 6);
    EXPECT_TRUE(few.wasCut());
    EXPECT_EQ(describe(few.getRoot(0)), "d0[d1[d2[] f2.qmp] f1.qmp] f0.qmp");

    const QMFolderWalk none({root}, "qmp", {16, 1000, -1.0});
    EXPECT_TRUE(none.wasCut());
    EXPECT_TRUE(none.getRoot(0).entries.empty());

    const QMFolderWalk all({root}, "qmp", {});
    EXPECT_FALSE(all.wasCut());
    EXPECT_EQ(all.getNumEntriesRead(), 11);
}

// A walk's stamps hold while its folders stay as they were, and stop holding at any change that could
// change its listing, whoever made it.
TEST_F(FolderWalk, StampsHoldUntilAFolderOfTheWalkChanges)
{
    const auto age = [this]
    {
        const auto hourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours(1.0);
        for (const auto& folder : scratch.findChildFiles(juce::File::findDirectories, true))
            folder.setLastModificationTime(hourAgo);
    };
    const auto missing = scratch.getChildFile("missing");
    const struct
    {
        const char* change;
        std::function<void()> make;
    } cases[] = {
        {"a file added deep down",
         [&]
         {
             write(root.getChildFile("b/c/new.qmp"));
         }},
        {"a file removed",
         [&]
         {
             root.getChildFile("a.qmp").deleteFile();
         }},
        {"a folder made unreadable",
         [&]
         {
             ::chmod(root.getChildFile("b").getFullPathName().toRawUTF8(), 0);
         }},
        {"the root replaced",
         [&]
         {
             root.moveFileTo(scratch.getChildFile("old"));
             write(root.getChildFile("a.qmp"));
             age();
         }},
        {"a missing root made",
         [&]
         {
             missing.createDirectory();
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.change);
        for (const auto& folder : scratch.findChildFiles(juce::File::findDirectories, true))
            ::chmod(folder.getFullPathName().toRawUTF8(), 0755);
        scratch.deleteRecursively();
        write(root.getChildFile("a.qmp"));
        write(root.getChildFile("b/c/deep.qmp"));
        // Just made: a change within the same tick of the clock would leave the folder's time as it is.
        const QMFolderWalk fresh({root, missing}, ".qmp", {});
        EXPECT_FALSE(fresh.getStamps().unchanged()) << "a folder modified just now was trusted";

        age();
        const QMFolderWalk walk({root, missing}, ".qmp", {});
        EXPECT_TRUE(walk.getStamps().unchanged());
        c.make();
        EXPECT_FALSE(walk.getStamps().unchanged());
    }
    for (const auto& folder : scratch.findChildFiles(juce::File::findDirectories, true))
        ::chmod(folder.getFullPathName().toRawUTF8(), 0755);

    // A walk that ran out of time may list more when read again.
    age();
    const QMFolderWalk cut({root}, ".qmp", {16, 20000, -1.0});
    EXPECT_TRUE(cut.wasCut());
    EXPECT_FALSE(cut.getStamps().unchanged());
}
