// Files the plug-in and the host keep, on a disk that runs out of room (support/FullDisk.c): a state saved
// over a file, and the options file that loading an instance reads, whole or damaged. Each stays byte for
// byte as it was, nothing half-written is left beside it, and a failure is reported with the system's
// reason, never as success.
#include "HostProcess.h"
#include "MessagePump.h"
#include "PluginFixture.h"
#include "RenderSession.h"
#include "support/FullDisk.h"

#include <sys/stat.h>

#include <string>

namespace zezi::e2e
{
namespace
{
using zezi::files::FullDisk;

std::string bytesOf(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return "(unreadable)";
    return std::string(static_cast<const char*>(bytes.getData()), bytes.getSize());
}

ino_t inodeOf(const juce::File& file)
{
    struct stat info
    {
    };
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
}

// The names of the files in the folder, hidden ones included.
std::string namesIn(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles(juce::File::findFiles, false, "*"))
        names.add(f.getFileName());
    names.sort(false);
    return names.joinIntoString(", ").toStdString();
}

// A user's options as an earlier version wrote them: dark skin and tooltips off, the other options
// missing.
const std::string userOptions = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                "  <VALUE name=\"DarkMode\" val=\"0.0\"/>\n"
                                "  <VALUE name=\"EnableTooltips\" val=\"0.0\"/>\n</PROPERTIES>\n";

// How an instance is loaded: a host's scan in a process of its own, or a host in this process.
enum class Route
{
    hostProcess,
    inProcess
};

class HostFullDisk : public ::testing::Test
{
protected:
    // The run's own options file is put back afterwards: other tests of this process read it.
    void SetUp() override
    {
        options = PluginFixture::optionsFile();
        folder = options.getParentDirectory();
        ASSERT_TRUE(folder.createDirectory());
        saved = PluginFixture::tempFile("full-disk-options-saved");
        saved.deleteFile();
        if (options.existsAsFile())
        {
            ASSERT_TRUE(options.copyFileTo(saved));
        }
    }

    void TearDown() override
    {
        for (const auto& f : folder.findChildFiles(juce::File::findFiles, false, "*.damaged*"))
            f.deleteFile();
        options.deleteFile();
        if (saved.existsAsFile())
            saved.moveFileTo(options);
    }

    // Loads an instance with the options folder holding `freeBytes` more, saves its state elsewhere and
    // plays; the instance has gone when this returns. False when loading failed.
    bool loadInstance(Route route, long long freeBytes)
    {
        if (route == Route::hostProcess)
        {
            const auto out = PluginFixture::tempFile("full-disk-scan.xml");
            const auto run =
                HostProcess::run({"state", "save", out.getFullPathName().toStdString(), "--module", module()},
                                 60, FullDisk::launcher(folder, freeBytes));
            out.deleteFile();
            EXPECT_FALSE(run.crashed) << run.err;
            EXPECT_EQ(run.exitCode, 0) << run.err;
            return !run.crashed && run.exitCode == 0;
        }
        const FullDisk full(folder, freeBytes);
        {
            zezi::host::PluginHost plugin(PluginFixture::vst3Module());
            if (plugin.saveState() == nullptr)
                return false;
            zezi::host::RenderSession session(plugin.instance(), 48000.0, 512, false);
            session.renderBlocks(4);
            zezi::host::MessagePump::runFor(200);
        }
        offeredInProcess = FullDisk::bytesOffered();
        return true;
    }

    static std::string module() { return PluginFixture::vst3Module().getFullPathName().toStdString(); }

    juce::File options, folder, saved;
    long long offeredInProcess = -1;
};
} // namespace

TEST_F(HostFullDisk, AStateSavedOverAFileKeepsItAndTheHostSaysWhy)
{
    const auto states = PluginFixture::tempFile("full-disk-states");
    states.deleteRecursively();
    ASSERT_TRUE(states.createDirectory());
    const auto song = states.getChildFile("song.xml");
    std::string older = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZARNSETTINGS presetName=\"Kept\"";
    for (int i = 0; older.size() < 13'600; ++i)
        older += " Key" + std::to_string(i) + "=\"0.5\"";
    older += "/>\n";

    struct Case
    {
        const char* what;
        long long freeBytes;
        bool existing;
    } cases[] = {
        {"8 KB free", 8192, true},
        {"nothing free", 0, true},
        {"a new file, 8 KB free", 8192, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        song.deleteFile();
        if (c.existing)
        {
            ASSERT_TRUE(song.replaceWithData(older.data(), older.size()));
        }
        const auto run =
            HostProcess::run({"state", "save", song.getFullPathName().toStdString(), "--module", module()},
                             60, FullDisk::launcher(states, c.freeBytes));
        ASSERT_FALSE(run.crashed) << run.err;
        EXPECT_EQ(run.exitCode, 1) << "a failure reported as success";
        EXPECT_NE(run.err.find("cannot write state file \"" + song.getFullPathName().toStdString() +
                               "\": No space left on device"),
                  std::string::npos)
            << run.err;
        if (c.existing)
        {
            EXPECT_TRUE(bytesOf(song) == older) << "cut to " << song.getSize() << " bytes";
        }
        EXPECT_EQ(namesIn(states), c.existing ? "song.xml" : "") << "nothing half-written is left";
    }

    // With room enough the same run saves the state.
    const auto run =
        HostProcess::run({"state", "save", song.getFullPathName().toStdString(), "--module", module()}, 60,
                         FullDisk::launcher(states, 10'000'000));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto state = juce::parseXML(song);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getTagName(), "ZARNSETTINGS");
    states.deleteRecursively();
}

TEST_F(HostFullDisk, LoadingAnInstanceLeavesAWholeOptionsFileUnwritten)
{
    for (const auto route : {Route::hostProcess, Route::inProcess})
        for (const long long freeBytes : {0LL, 8192LL})
        {
            SCOPED_TRACE((route == Route::hostProcess ? "host process, " : "in this process, ") +
                         std::to_string(freeBytes) + " bytes free");
            options.deleteFile();
            ASSERT_TRUE(options.replaceWithData(userOptions.data(), userOptions.size()));
            const auto inode = inodeOf(options);
            ASSERT_TRUE(loadInstance(route, freeBytes));
            EXPECT_TRUE(bytesOf(options) == userOptions) << "now " << options.getSize() << " bytes";
            EXPECT_EQ(inodeOf(options), inode) << "the file was replaced";
            EXPECT_EQ(namesIn(folder), "Rerazozed ZEZI.qmo");
            if (route == Route::inProcess)
            {
                EXPECT_EQ(offeredInProcess, 0) << "the file holds nothing new, yet it was written";
            }
        }
}

TEST_F(HostFullDisk, ADamagedOptionsFileIsNeitherCopiedInPartNorOverwritten)
{
    // The user's settings, then bytes that end the reading: the file is set aside before it is written
    // back, which a full disk does not allow.
    std::string damaged = userOptions.substr(0, userOptions.size() - 14) + "  <VALUE name=\"Layout\">";
    for (int i = 0; damaged.size() < 6000; ++i)
        damaged += static_cast<char>((i * 131 + 7) & 0xFF);
    for (const auto route : {Route::hostProcess, Route::inProcess})
        for (const long long freeBytes : {0LL, 4096LL})
        {
            SCOPED_TRACE((route == Route::hostProcess ? "host process, " : "in this process, ") +
                         std::to_string(freeBytes) + " bytes free");
            options.deleteFile();
            for (const auto& f : folder.findChildFiles(juce::File::findFiles, false, "*.damaged*"))
                f.deleteFile();
            ASSERT_TRUE(options.replaceWithData(damaged.data(), damaged.size()));
            ASSERT_TRUE(loadInstance(route, freeBytes));
            EXPECT_TRUE(bytesOf(options) == damaged)
                << "overwritten, now " << options.getSize() << " bytes, though no copy could be made";
            EXPECT_EQ(namesIn(folder), "Rerazozed ZEZI.qmo")
                << "a copy cut short would claim to hold the damaged file";
        }
}
} // namespace zezi::e2e
