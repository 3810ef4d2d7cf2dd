// JUCE's own writers on a disk that runs out of room (support/FullDisk.c) and under the system's limit on a
// file's size: a write cut short carries on with the rest, one that cannot finish fails the stream with the
// system's reason, and every writer that replaces a file through a temporary one then leaves the file as it
// was and says so.
#include "support/FreshFolder.h"
#include "support/FullDisk.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include <signal.h>
#include <sys/resource.h>

#include <functional>
#include <optional>
#include <string>

namespace
{
using zezi::files::FullDisk;

// The system's limit on the size of a file this process writes, lowered while the object lives. A write
// past it is cut short and the next fails with EFBIG; the signal that would end the process is ignored.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before);
        auto lowered = before;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
        signalBefore = ::signal(SIGXFSZ, SIG_IGN);
    }

    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before);
        ::signal(SIGXFSZ, signalBefore);
    }

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before{};
    sighandler_t signalBefore = SIG_DFL;
};

// One line of `size` bytes with no two pieces alike, so a piece missing or out of place shows; it needs no
// escaping as an XML attribute.
std::string textOfSize(std::size_t size, char tag)
{
    std::string text;
    for (int piece = 0; text.size() < size; ++piece)
        text += std::string(1, tag) + " piece " + std::to_string(piece) + " of a file kept whole; ";
    text.resize(size);
    return text;
}

// What is put on JUCE's log while the object lives.
class LogCapture : public juce::Logger
{
public:
    LogCapture() { juce::Logger::setCurrentLogger(this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger(nullptr); }

    std::string text;

private:
    void logMessage(const juce::String& message) override { text += message.toStdString() + "\n"; }
};

std::string contentsOf(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return "(unreadable)";
    return std::string(static_cast<const char*>(bytes.getData()), bytes.getSize());
}

// A stream's default buffer holds 16 KB: a smaller file goes to the disk in one write when it is flushed,
// a larger one straight from the caller's bytes.
constexpr std::size_t belowBuffer = 15'000, aboveBuffer = 40'000;

class JuceFileWriters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("ZEZI_TEST_TMP");
        const auto root =
            base != nullptr ? juce::File(base) : juce::File::getSpecialLocation(juce::File::tempDirectory);
        folder = zezi::files::freshFolder(root.getChildFile("juce-writers"), "writers");
        ASSERT_TRUE(folder.isDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // The names of the files in the folder, hidden ones included.
    std::string namesInFolder() const
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles(juce::File::findFiles, false, "*"))
            names.add(f.getFileName());
        names.sort(false);
        return names.joinIntoString(", ").toStdString();
    }

    juce::File folder;
};
} // namespace

TEST_F(JuceFileWriters, AStreamCarriesOnThroughShortAndInterruptedWrites)
{
    struct Case
    {
        const char* what;
        std::size_t size;
        long long largestWrite;
        bool interrupt;
    } cases[] = {
        {"short writes, one flush", belowBuffer, 1000, false},
        {"short writes, straight through", aboveBuffer, 1000, false},
        {"interrupted writes, one flush", belowBuffer, 0, true},
        {"short and interrupted writes, straight through", aboveBuffer, 4096, true},
    };
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile("stream.txt");
        file.deleteFile();
        const auto text = textOfSize(c.size, 's');
        juce::Result status = juce::Result::ok();
        {
            FullDisk roomy(folder, 1LL << 30);
            roomy.stutter(c.largestWrite, c.interrupt);
            juce::FileOutputStream out(file);
            ASSERT_TRUE(out.openedOk()) << c.what;
            EXPECT_TRUE(out.write(text.data(), text.size())) << c.what;
            out.flush();
            status = out.getStatus();
        }
        EXPECT_TRUE(status.wasOk()) << c.what << ": " << status.getErrorMessage();
        EXPECT_EQ(file.getSize(), static_cast<juce::int64>(c.size)) << c.what;
        EXPECT_TRUE(contentsOf(file) == text) << c.what << ": the file differs from what was written";
    }
}

TEST_F(JuceFileWriters, AStreamThatCannotWriteEveryByteFailsWithTheSystemsReason)
{
    struct Case
    {
        const char* what;
        std::size_t size;
        long long freeBytes; // -1: room enough, under a file-size limit of 4 KB instead
        const char* reason;
    } cases[] = {
        {"nothing free, one flush", belowBuffer, 0, "No space left on device"},
        {"4 KB free, one flush", belowBuffer, 4096, "No space left on device"},
        {"one byte short, one flush", belowBuffer, belowBuffer - 1, "No space left on device"},
        {"4 KB free, straight through", aboveBuffer, 4096, "No space left on device"},
        {"one byte short, straight through", aboveBuffer, aboveBuffer - 1, "No space left on device"},
        {"a 4 KB file-size limit, one flush", belowBuffer, -1, "File too large"},
        {"a 4 KB file-size limit, straight through", aboveBuffer, -1, "File too large"},
    };
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile("stream.txt");
        file.deleteFile();
        const auto text = textOfSize(c.size, 'f');
        juce::Result status = juce::Result::ok();
        {
            std::optional<FullDisk> full;
            std::optional<FileSizeLimit> limit;
            if (c.freeBytes >= 0)
                full.emplace(folder, c.freeBytes);
            else
                limit.emplace(4096);
            juce::FileOutputStream out(file);
            ASSERT_TRUE(out.openedOk()) << c.what;
            out.write(text.data(), text.size());
            out.flush();
            status = out.getStatus();
        }
        EXPECT_EQ(status.getErrorMessage().toStdString(), c.reason)
            << c.what << ": the stream reports success with " << file.getSize() << " of " << c.size
            << " bytes in the file";
    }
}

TEST_F(JuceFileWriters, EveryWriterThatReplacesAFileKeepsItWhenTheDiskIsFull)
{
    // The standalone's settings: a properties file whose largest entry is the plug-in's state.
    const auto file = folder.getChildFile("Settings.settings");
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    const auto older = textOfSize(belowBuffer, 'o'), newer = textOfSize(belowBuffer, 'n');
    const auto newerXml = [&]
    {
        auto xml = std::make_unique<juce::XmlElement>("STATE");
        xml->setAttribute("filterState", newer.c_str());
        return xml;
    }();

    struct Writer
    {
        const char* what;
        std::function<bool()> write;
        bool logsWhy = false; // says on the log why it did not save, for a program to tell its user
    } writers[] = {
        {"PropertiesFile::save",
         [&]
         {
             juce::PropertiesFile settings(file, options);
             settings.setValue("filterState", newer.c_str());
             return settings.save();
         },
         true},
        {"PropertiesFile::save, binary",
         [&]
         {
             auto binary = options;
             binary.storageFormat = juce::PropertiesFile::storeAsBinary;
             juce::PropertiesFile settings(file, binary);
             settings.setValue("filterState", newer.c_str());
             return settings.save();
         },
         true},
        {"XmlElement::writeTo",
         [&]
         {
             return newerXml->writeTo(file);
         }},
        {"File::replaceWithData",
         [&]
         {
             return file.replaceWithData(newer.data(), newer.size());
         }},
        {"File::replaceWithText",
         [&]
         {
             return file.replaceWithText(newer.c_str());
         }},
    };

    for (const auto& writer : writers)
    {
        for (const long long freeBytes : {0LL, 4096LL, 8192LL})
        {
            {
                juce::PropertiesFile settings(file, options);
                settings.setValue("filterState", older.c_str());
                ASSERT_TRUE(settings.save()) << writer.what;
            }
            const auto kept = contentsOf(file);
            ASSERT_GT(kept.size(), 8192u);

            bool reported = false;
            std::string logged;
            {
                const FullDisk full(folder, freeBytes);
                const LogCapture log;
                reported = !writer.write();
                logged = log.text;
            }
            EXPECT_TRUE(reported) << writer.what << " with " << freeBytes << " bytes free reported success";
            EXPECT_TRUE(contentsOf(file) == kept)
                << writer.what << " with " << freeBytes << " bytes free left " << file.getSize() << " of "
                << kept.size() << " bytes";
            EXPECT_EQ(namesInFolder(), "Settings.settings") << writer.what << " with " << freeBytes;
            if (writer.logsWhy)
            {
                EXPECT_NE(logged.find(file.getFullPathName().toStdString()), std::string::npos)
                    << writer.what << " with " << freeBytes << " bytes free logged \"" << logged << "\"";
                EXPECT_NE(logged.find("No space left on device"), std::string::npos)
                    << writer.what << " with " << freeBytes << " bytes free logged \"" << logged << "\"";
            }
        }

        // With room, each writes the whole and leaves nothing beside it.
        EXPECT_TRUE(writer.write()) << writer.what;
        EXPECT_TRUE(contentsOf(file).find(newer.substr(0, 2000)) != std::string::npos) << writer.what;
        EXPECT_EQ(namesInFolder(), "Settings.settings") << writer.what;
    }
}
