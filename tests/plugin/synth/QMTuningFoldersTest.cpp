// The tunings menu's folders and listing, and the installer's custom data as the menu sees it.
#include "processor/presets/QMPresetFolders.h"
#include "synth/QMTuningFolders.h"

#include <gtest/gtest.h>

namespace
{
// The home directory the suite runs with; the tests create their files below it.
juce::File testHome()
{
    return juce::File(juce::SystemStats::getEnvironmentVariable("HOME", {}));
}

// The repository's own tunings, two levels above the test data folder, serve as the reference for
// what the installer should deliver.
juce::File sourceTunings()
{
    return juce::File(ZEZI_TEST_DATA_DIR)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile("plugin/resources/tunings");
}

// Relative paths keep the sub-folder and the order of the listing, so one comparison covers both.
juce::StringArray namesBelow(const juce::File& root, const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& file : files)
        names.add(file.getRelativePathFrom(root));
    return names;
}
} // namespace

TEST(TuningFolders, FollowThePresetRoots)
{
    const auto config = juce::File(juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {}));
    // The order of the factory folders is part of the check: the system-wide one comes before the
    // one in the user's data directory.
    const auto data = juce::File(juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {}));
    EXPECT_EQ(QMTuningFolders::userFolder(), config.getChildFile("Rerazozed/Tunings"));
    EXPECT_EQ(QMTuningFolders::factoryFolders(),
              (juce::Array<juce::File>{juce::File("/usr/share/Rerazozed/Tunings"),
                                       data.getChildFile("Rerazozed/Tunings")}));
}

TEST(TuningFolders, ListTunFilesInPathOrderWithSubFoldersInPlace)
{
    const auto root = testHome().getChildFile("tuning-listing");
    for (const char* name : {"b.tun", "a.tun", "Sub/c.tun", "Sub/Deeper/d.tun", "Z.TUN", "x.scl", "m.kbm"})
        ASSERT_TRUE(root.getChildFile(name).create().wasOk());
    // The order is case-sensitive, with capitals before small letters: Sub, Z, a, b, and within
    // Sub, Deeper before c. The extension matches in either case, while .scl and .kbm files are
    // left out.
    EXPECT_EQ(namesBelow(root, QMTuningFolders::findTuningFiles(root)),
              (juce::StringArray{"Sub/Deeper/d.tun", "Sub/c.tun", "Z.TUN", "a.tun", "b.tun"}));
    // A missing folder and an empty path both give an empty list.
    EXPECT_TRUE(QMTuningFolders::findTuningFiles(root.getChildFile("missing")).isEmpty());
    EXPECT_TRUE(QMTuningFolders::findTuningFiles(juce::File()).isEmpty());
    root.deleteRecursively();
}

#ifdef ZEZI_INSTALLER_PATH
// The built installer, run in this suite's private home, puts its factory tunings where the tunings
// menu lists them.
TEST(TuningFolders, InstalledFactoryTuningsAreListed)
{
    const juce::File installer(ZEZI_INSTALLER_PATH);
    ASSERT_TRUE(installer.existsAsFile()) << installer.getFullPathName();

    juce::ChildProcess list;
    ASSERT_TRUE(list.start(juce::StringArray{installer.getFullPathName(), "--list"}));
    const auto lines = juce::StringArray::fromLines(list.readAllProcessOutput());
    juce::String customData;
    for (const auto& line : lines)
    {
        // The package name is whatever stands before the colon on the line that ends with this
        // label.
        if (line.endsWith(" Custom Data"))
            customData = line.upToFirstOccurrenceOf(":", false, false);
    }
    ASSERT_TRUE(customData.isNotEmpty()) << lines.joinIntoString("\n");

    juce::ChildProcess install;
    ASSERT_TRUE(install.start(juce::StringArray{installer.getFullPathName(), "--install", customData}));
    // Reading all the output waits for the installer to finish, so the exit code and the installed
    // files are final afterwards.
    const auto output = install.readAllProcessOutput();
    ASSERT_EQ(install.getExitCode(), 0u) << output;

    // Tunings a package of this machine put into /usr/share are not the installer's.
    juce::Array<juce::File> listed;
    for (const auto& folder : QMTuningFolders::factoryFolders())
    {
        for (const auto& file : QMTuningFolders::findTuningFiles(folder))
        {
            if (file.isAChildOf(testHome()))
                listed.add(file);
        }
    }
    const auto expected = QMTuningFolders::findTuningFiles(sourceTunings());
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_EQ(listed.size(), expected.size());
    // Both lists come from the same sorted search, so equal indices must be the same tuning.
    for (int i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(listed[i].getFileName(), expected[i].getFileName());
        EXPECT_TRUE(listed[i].hasIdenticalContentTo(expected[i])) << listed[i].getFullPathName();
    }
    // Removes the installed data so that nothing else using this home finds it.
    QMPresetFolders::installedDataRoot().deleteRecursively();
}
#endif
