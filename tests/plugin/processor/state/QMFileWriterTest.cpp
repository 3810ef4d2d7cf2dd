/*
 * Checks QMFileWriter against real files, in part through fakes for the write and fsync system
 * calls. A test fills the shared faults value, the writer is handed fakeWrite and fakeFsync, and
 * these consult faults before passing a call on to the real system call. The tests then compare
 * the result, the bytes on disk and the files left behind. SetUp makes a folder and clears faults,
 * and TearDown deletes the folder. Links, devices and rewinding are tested without the fakes.
 */
#include "processor/state/QMFileWriter.h"

#include "support/FreshFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// What the fake system calls below do; one test at a time sets it.
struct Faults
{
    std::size_t largestWrite = 0; // 0: no limit
    long long freeBytes = -1;     // -1: no limit; past it a write is cut short, then fails
    // The count in calls decides: call 0 is interrupted, 1 goes through, 2 is interrupted, and so
    // on.
    bool interruptEveryOther = false;
    bool writesNothing = false;
    bool claimsMore = false; // says it wrote all, writes half
    int fsyncError = 0;
    int fsyncInterruptions = 0;
    int calls = 0;
};
Faults faults;

ssize_t fakeWrite(int fd, const void* data, std::size_t size)
{
    // calls only advances while interruptions are on. The failure comes before any byte is written
    // or free space is spent, so the same bytes can be offered again.
    if (faults.interruptEveryOther && faults.calls++ % 2 == 0)
    {
        errno = EINTR;
        return -1;
    }
    // Zero is no error to the system and errno is left alone, yet the test expects the writer to
    // stop and report a full disk.
    if (faults.writesNothing)
        return 0;
    auto allowed = faults.largestWrite > 0 ? std::min(size, faults.largestWrite) : size;
    if (faults.freeBytes >= 0)
    {
        if (faults.freeBytes == 0)
        {
            errno = ENOSPC;
            return -1;
        }
        // With largestWrite 4096 and freeBytes 8192, two full calls bring freeBytes to 0 and the
        // third fails with ENOSPC.
        allowed = std::min(allowed, static_cast<std::size_t>(faults.freeBytes));
        faults.freeBytes -= static_cast<long long>(allowed);
    }
    // For 11 bytes, 6 reach the file and 11 are reported. No call fails, so the loss shows only in
    // the file itself.
    if (faults.claimsMore)
    {
        ::write(fd, data, (allowed + 1) / 2);
        return static_cast<ssize_t>(allowed);
    }
    return ::write(fd, data, allowed);
}

int fakeFsync(int fd)
{
    // Interruptions are used up before fsyncError is looked at, so 2 with no error means two EINTR
    // results and then a real fsync.
    if (faults.fsyncInterruptions > 0)
    {
        --faults.fsyncInterruptions;
        errno = EINTR;
        return -1;
    }
    if (faults.fsyncError != 0)
    {
        errno = faults.fsyncError;
        return -1;
    }
    return ::fsync(fd);
}

class QMFileWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("ZEZI_TEST_TMP");
        const auto root =
            base != nullptr ? juce::File(base) : juce::File::getSpecialLocation(juce::File::tempDirectory);
        folder = zezi::files::freshFolder(root.getChildFile("file-writer"), "writer");
        ASSERT_TRUE(folder.isDirectory());
        faults = {};
    }

    void TearDown() override { folder.deleteRecursively(); }

    // The tests judge by finish alone, so finish has to report a failure that write met earlier.
    // The writer is destroyed on return, before the caller looks for leftover temporary files.
    juce::Result writeWithFaults(const juce::File& target, const std::string& text)
    {
        QMFileWriter writer(target, {}, {fakeWrite, fakeFsync});
        writer.write(text.data(), text.size());
        return writer.finish();
    }

    static std::string contentsOf(const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData(bytes);
        return std::string(static_cast<const char*>(bytes.getData()), bytes.getSize());
    }

    // lstat describes the link itself; stat would follow it, and a link would never be reported.
    static bool isLink(const juce::File& file)
    {
        struct stat info
        {
        };
        return ::lstat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK(info.st_mode);
    }

    juce::File folder;
};

// A text longer than one write of the fakes, and an older one in its place.
const std::string older = "<OLD keep=\"every byte\"/>\n";
// The items alone take 11290 bytes (10 of 17, 90 of 18 and 500 of 19), and the whole text 11324.
std::string newer()
{
    std::string text = "<?xml version=\"1.0\"?>\n<NEW>";
    for (int i = 0; i < 600; ++i)
        text += "<item index=\"" + std::to_string(i) + "\"/>";
    return text + "</NEW>\n";
}
} // namespace

TEST_F(QMFileWriterTest, WritesWholeThroughShortAndInterruptedCallsOrLeavesTheOldFileAsItWas)
{
    struct Case
    {
        const char* what;
        Faults faults;
        const char* failure; // empty: written whole
    } cases[] = {
        {"short writes carry on", {.largestWrite = 7}, ""},
        {"interrupted writes carry on", {.largestWrite = 1000, .interruptEveryOther = true}, ""},
        {"an interrupted flush is tried again", {.fsyncInterruptions = 2}, ""},
        {"a disk that fills up mid-way",
         {.largestWrite = 4096, .freeBytes = 8192},
         "No space left on device"},
        {"a full disk", {.freeBytes = 0}, "No space left on device"},
        {"writes that make no progress", {.writesNothing = true}, "No space left on device"},
        {"a flush that fails", {.fsyncError = EIO}, "Input/output error"},
        {"bytes claimed but never written", {.claimsMore = true}, "reached the disk"},
    };
    const auto text = newer();
    // A text of 8192 bytes or less would fit on the disk that fills up mid-way, and that case
    // would then succeed.
    ASSERT_GT(text.size(), 8192u);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto target = folder.getChildFile("Night Owl.qmp");
        ASSERT_TRUE(target.replaceWithData(older.data(), older.size()));
        // A fresh copy for each case, since the fakes use up freeBytes, fsyncInterruptions and
        // calls as they run.
        faults = c.faults;
        const auto result = writeWithFaults(target, text);
        const bool whole = juce::String(c.failure).isEmpty();
        EXPECT_EQ(result.wasOk(), whole) << result.getErrorMessage();
        EXPECT_TRUE(result.getErrorMessage().contains(c.failure)) << result.getErrorMessage();
        EXPECT_EQ(contentsOf(target), whole ? text : older);
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1)
            << "the temporary file is gone";
    }
}

TEST_F(QMFileWriterTest, AFileThatIsALinkIsWrittenThroughItAndStaysALink)
{
    const auto dotfiles = folder.getChildFile("dotfiles");
    const auto config = folder.getChildFile("config");
    ASSERT_TRUE(dotfiles.createDirectory());
    ASSERT_TRUE(config.createDirectory());
    struct Case
    {
        const char* what;
        std::vector<std::string> links; // from the file named to the one they lead to
        bool targetExists;
    } cases[] = {
        {"absolute link", {(dotfiles.getFullPathName() + "/options.qmo").toStdString()}, true},
        {"relative link", {"../dotfiles/options.qmo"}, true},
        {"link to a link", {"second", (dotfiles.getFullPathName() + "/options.qmo").toStdString()}, true},
        {"link to a file not made yet", {"../dotfiles/options.qmo"}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto named = config.getChildFile("options.qmo");
        const auto target = dotfiles.getChildFile("options.qmo");
        // symlink fails if the name is taken, so the links and the target of the case before have
        // to go first.
        named.deleteFile();
        config.getChildFile("second").deleteFile();
        target.deleteFile();
        if (c.targetExists)
        {
            ASSERT_TRUE(target.replaceWithData(older.data(), older.size()));
            ASSERT_EQ(::chmod(target.getFullPathName().toRawUTF8(), 0600), 0);
        }
        // The first link is made at the named file, the next at config/second, so the link to a
        // link runs from options.qmo to second to dotfiles/options.qmo. A relative path counts
        // from the link's own folder.
        auto from = named;
        for (const auto& link : c.links)
        {
            ASSERT_EQ(::symlink(link.c_str(), from.getFullPathName().toRawUTF8()), 0);
            from = config.getChildFile("second");
        }

        ASSERT_TRUE(QMFileWriter::replace(named, juce::String("new options")).wasOk());
        EXPECT_TRUE(isLink(named));
        EXPECT_EQ(contentsOf(target), "new options");
        EXPECT_EQ(dotfiles.getNumberOfChildFiles(juce::File::findFiles, "*"), 1) << "no temporary file left";
        struct stat info
        {
        };
        ASSERT_EQ(::stat(target.getFullPathName().toRawUTF8(), &info), 0);
        if (c.targetExists)
        {
            EXPECT_EQ(info.st_mode & 0777, 0600u) << "a private file stays private";
        }
    }

    // Links that lead round in a circle name no file: nothing is written.
    const auto circle = config.getChildFile("circle");
    // The link points to its own name, so following it never arrives anywhere and has to end in a
    // failure.
    ASSERT_EQ(::symlink("circle", circle.getFullPathName().toRawUTF8()), 0);
    const auto refused = QMFileWriter::replace(circle, juce::String("x"));
    EXPECT_TRUE(refused.failed());
    EXPECT_TRUE(isLink(circle));
}

TEST_F(QMFileWriterTest, DevicesAreWrittenInPlaceOnlyWhereAllowedAndAHeaderCanBeMended)
{
    EXPECT_TRUE(
        QMFileWriter::replace(juce::File("/dev/null"), juce::String("x"), {.streamsInPlace = true}).wasOk());
    // /dev/full can be opened but answers a write with ENOSPC, so this failure comes from the
    // system and not from the fakes.
    const auto full =
        QMFileWriter::replace(juce::File("/dev/full"), juce::String("x"), {.streamsInPlace = true});
    EXPECT_EQ(full.getErrorMessage(), "No space left on device");
    const auto refused = QMFileWriter::replace(juce::File("/dev/null"), juce::String("x"));
    EXPECT_EQ(refused.getErrorMessage(), "it is not a regular file");
    struct stat info
    {
    };
    // A writer that put its result in place by renaming would have swapped the device for a
    // regular file.
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "still the device";

    EXPECT_EQ(QMFileWriter::replace(folder, juce::String("x")).getErrorMessage(), "it is a folder");
    EXPECT_EQ(
        QMFileWriter::replace(folder.getChildFile("missing/x.qmp"), juce::String("x")).getErrorMessage(),
        "the folder does not exist");
    EXPECT_TRUE(
        QMFileWriter::replace(folder.getChildFile("made/x.qmp"), juce::String("x"), {.createFolder = true})
            .wasOk());

    // Going back over what was written: the file is as long as the furthest write reached.
    const auto wav = folder.getChildFile("out.wav");
    QMFileWriter writer(wav);
    ASSERT_TRUE(writer.write("HEADER-body", 11));
    // The 6 bytes after rewind replace HEADER and leave -body: 17 bytes are written in all, but
    // the file stays 11 long. Comparing its length with the sum of the writes would fail here.
    ASSERT_TRUE(writer.rewind());
    ASSERT_TRUE(writer.write("header", 6));
    ASSERT_TRUE(writer.finish().wasOk());
    EXPECT_EQ(contentsOf(wav), "header-body");
    QMFileWriter toDevice(juce::File("/dev/null"), {.streamsInPlace = true});
    EXPECT_FALSE(toDevice.rewind());
}
