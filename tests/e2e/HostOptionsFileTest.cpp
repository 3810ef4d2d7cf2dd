// A damaged options file through the real module: nested 200,000 deep, 50 MB of 1.3 million entries, or
// junk, it lets every instance load (a host's scan: instantiate, save the state), play, and keep the
// user's settings that can be read; the damaged file is set aside beside the options file as it was.
#include "HostProcess.h"
#include "PluginFixture.h"
#include "RenderSession.h"

#include <string>
#include <sys/stat.h>

namespace zezi::e2e
{
namespace
{
const std::string userSettings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                 "  <VALUE name=\"DarkMode\" val=\"0.0\"/>\n"
                                 "  <VALUE name=\"DefaultWidth\" val=\"1100.0\"/>\n"
                                 "  <VALUE name=\"DefaultHeight\" val=\"700.0\"/>\n";

struct DamagedFile
{
    const char* what;
    std::string text;
    bool settingsReadable; // the user's settings stand within what the reader takes
};

std::vector<DamagedFile> damagedFiles()
{
    std::string deep = userSettings + "  <VALUE name=\"Layout\">";
    for (int i = 0; i < 200'000; ++i)
        deep += "<a>";
    std::string huge = userSettings;
    huge.reserve(50'000'000);
    for (int i = 0; huge.size() < 50'000'000; ++i)
        huge +=
            "  <VALUE name=\"entry" + std::to_string(i) + "\" val=\"" + std::to_string(i % 97) + ".0\"/>\n";
    huge += "</PROPERTIES>\n";
    std::string junk = "\x1f\x8b\x08\x00 PROP";
    for (int i = 0; i < 4096; ++i)
        junk += static_cast<char>((i * 131 + 7) & 0xFF);
    return {{"nested 200,000 deep", deep, true},
            {"50 MB of 1.3 million entries", huge, true},
            {"junk", junk, false}};
}

// The entries of the options file as the framework's properties files read them.
juce::StringPairArray optionsOnDisk()
{
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile file(PluginFixture::optionsFile(), o);
    return file.getAllProperties();
}

class HostOptionsFile : public PluginFixture
{
protected:
    // The run's own options file is put back afterwards: other tests of this process read it.
    void SetUp() override
    {
        folder = PluginFixture::optionsFile().getParentDirectory();
        saved = PluginFixture::tempFile("options-file-saved");
        saved.deleteFile();
        if (PluginFixture::optionsFile().existsAsFile())
        {
            ASSERT_TRUE(PluginFixture::optionsFile().copyFileTo(saved));
        }
    }

    void TearDown() override
    {
        PluginFixture::TearDown();
        for (const auto& f : folder.findChildFiles(juce::File::findFiles, false, "*.damaged*"))
            f.deleteFile();
        PluginFixture::optionsFile().deleteFile();
        if (saved.existsAsFile())
            saved.moveFileTo(PluginFixture::optionsFile());
    }

    void writeDamaged(const std::string& text) const
    {
        ASSERT_TRUE(folder.createDirectory());
        for (const auto& f : folder.findChildFiles(juce::File::findFiles, false, "*.damaged*"))
            f.deleteFile();
        ASSERT_TRUE(PluginFixture::optionsFile().replaceWithData(text.data(), text.size()));
    }

    // The damaged file lies beside the options file byte for byte, and the options file holds the
    // user's settings (or, when they could not be read, the defaults) and every option.
    void checkFiles(const DamagedFile& file) const
    {
        const auto aside = PluginFixture::optionsFile().getSiblingFile("Rerazozed ZEZI.qmo.damaged");
        ASSERT_TRUE(aside.existsAsFile());
        juce::MemoryBlock kept;
        ASSERT_TRUE(aside.loadFileAsData(kept));
        EXPECT_TRUE(kept == juce::MemoryBlock(file.text.data(), file.text.size()));
        const auto entries = optionsOnDisk();
        EXPECT_EQ(entries["DarkMode"].getDoubleValue(), file.settingsReadable ? 0.0 : 1.0);
        EXPECT_EQ(entries["DefaultWidth"].getDoubleValue(), file.settingsReadable ? 1100.0 : 0.0);
        EXPECT_EQ(entries["DefaultHeight"].getDoubleValue(), file.settingsReadable ? 700.0 : 0.0);
        for (const auto* key : {"EnableTooltips", "TrueDUZORBypass", "EnableMTS"})
            EXPECT_TRUE(entries.containsKey(key)) << key;
    }

    juce::File folder, saved;
};
} // namespace

TEST_F(HostOptionsFile, ADamagedFileLetsTheHostScanLoadAndPlayAndKeepsTheUsersSettings)
{
    const auto module = PluginFixture::vst3Module().getFullPathName().toStdString();
    const auto out = PluginFixture::tempFile("options-file-out");
    for (const auto& file : damagedFiles())
    {
        SCOPED_TRACE(file.what);

        // A host's scan in a process of its own, as a crash there would end only that process: the
        // damaged file is read there first. A hang shows as the time running out.
        writeDamaged(file.text);
        const auto scan = HostProcess::run(
            {"state", "save", out.getFullPathName().toStdString() + ".xml", "--module", module}, 60);
        EXPECT_FALSE(scan.crashed) << scan.err;
        EXPECT_EQ(scan.exitCode, 0) << scan.err;
        checkFiles(file);

        // And here, on a damaged file again: instantiate, save the state, play. The options file holds
        // every option once the instance has gone.
        writeDamaged(file.text);
        {
            zezi::host::PluginHost plugin(PluginFixture::vst3Module());
            EXPECT_NE(plugin.saveState(), nullptr);
            zezi::host::RenderSession session(plugin.instance(), 48000.0, 512, false);
            session.schedule(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
            session.schedule(juce::MidiMessage::noteOff(1, 60), 12000);
            const auto audio = session.renderBlocks(40);
            EXPECT_TRUE(allFinite(audio));
            EXPECT_GT(peak(audio, 0, audio.getNumSamples()), 1.0e-3f);
        }
        checkFiles(file);

        // The file written back reads whole: the next instance sets nothing aside.
        PluginFixture::optionsFile().getSiblingFile("Rerazozed ZEZI.qmo.damaged").deleteFile();
        {
            const zezi::host::PluginHost again(PluginFixture::vst3Module());
        }
        EXPECT_FALSE(PluginFixture::optionsFile().getSiblingFile("Rerazozed ZEZI.qmo.damaged").exists());
        EXPECT_EQ(optionsOnDisk()["DarkMode"].getDoubleValue(), file.settingsReadable ? 0.0 : 1.0);
    }
    out.getSiblingFile(out.getFileName() + ".xml").deleteFile();
}

// A pipe where the options file belongs (another program's, or a mistake) would hold an instance that
// opens it for reading until a writer comes: the instance loads at once with the defaults, and the pipe
// stays as it was.
TEST_F(HostOptionsFile, APipeInPlaceOfTheFileLetsAnInstanceLoadWithTheDefaultsAndStays)
{
    const auto module = PluginFixture::vst3Module().getFullPathName().toStdString();
    const auto out = PluginFixture::tempFile("options-pipe-out.xml");
    const auto path = PluginFixture::optionsFile().getFullPathName();
    const auto isPipe = [&path]
    {
        struct stat info
        {
        };
        return ::lstat(path.toRawUTF8(), &info) == 0 && S_ISFIFO(info.st_mode);
    };
    ASSERT_TRUE(folder.createDirectory());
    PluginFixture::optionsFile().deleteFile();
    ASSERT_EQ(::mkfifo(path.toRawUTF8(), 0600), 0);

    const auto scan =
        HostProcess::run({"state", "save", out.getFullPathName().toStdString(), "--module", module}, 30);
    EXPECT_FALSE(scan.crashed) << "loading waits on the pipe";
    EXPECT_EQ(scan.exitCode, 0) << scan.err;
    EXPECT_TRUE(isPipe());
    if (!scan.crashed)
    {
        zezi::host::PluginHost plugin(PluginFixture::vst3Module());
        EXPECT_NE(plugin.saveState(), nullptr);
        zezi::host::RenderSession session(plugin.instance(), 48000.0, 512, false);
        session.schedule(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
        const auto audio = session.renderBlocks(20);
        EXPECT_GT(peak(audio, 0, audio.getNumSamples()), 1.0e-3f);
    }
    EXPECT_TRUE(isPipe());
    EXPECT_TRUE(folder.findChildFiles(juce::File::findFiles, false, "*.damaged*").isEmpty());
    PluginFixture::optionsFile().deleteFile();
    out.deleteFile();
}
} // namespace zezi::e2e
