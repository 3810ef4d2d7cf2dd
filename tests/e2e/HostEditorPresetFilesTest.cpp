// A preset file reads the same whoever reads it: stepped to from the real editor's preset bar, and loaded by
// `zezi-host state load` and `render --state`. A file whose name is not UTF-8, one saved in UTF-16 and one
// with a stray byte in its name text each give one answer in both.
#include "HostEditorFixture.h"
#include "HostProcess.h"

#include <fcntl.h>
#include <unistd.h>

namespace zezi::e2e
{
namespace
{
class HostEditorPresetFiles : public HostEditorWithUserPresets
{
protected:
    // Writes the bytes to a file whose name's bytes are taken as they are.
    static void writeBytes(const std::string& path, const std::string& bytes)
    {
        const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }

    static std::string utf16WithMark(const std::string& utf8)
    {
        std::string out = "\xFF\xFE";
        const auto text = juce::String::fromUTF8(utf8.data(), static_cast<int>(utf8.size()));
        for (auto p = text.toUTF16(); !p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>((c >> 8) & 0xFF);
        }
        return out;
    }
};
} // namespace

TEST_F(HostEditorPresetFiles, TheBarAndTheHostGiveOneAnswerForEachFile)
{
    auto state = host().saveState();
    ASSERT_NE(state, nullptr);
    state->removeAttribute("pluginWindowWidth");
    state->removeAttribute("pluginWindowHeight");
    const auto textWith = [&](const juce::String& name, double attack)
    {
        state->setAttribute("presetName", name);
        state->setAttribute("Attack", attack);
        return state->toString().toStdString();
    };
    ASSERT_TRUE(userPresets().createDirectory());
    const auto folder = userPresets().getFullPathName().toStdString() + "/";

    struct Case
    {
        const char* what;
        std::string fileName, bytes;
    };
    // In the order the bar steps to them, after "0 start".
    auto stray = textWith("Str@y", 0.5);
    const auto at = stray.find("Str@y");
    ASSERT_NE(at, std::string::npos);
    stray[at + 3] = '\xB0';
    const Case cases[] = {
        {"a file name with bytes that are not UTF-8", "1 bad \xFF\xFE name.qmp", textWith("Bad name", 0.2)},
        {"UTF-16 with its mark", "2 sixteen.qmp", utf16WithMark(textWith("Sixteen", 0.3))},
        {"a stray byte in the name it holds", "3 stray.qmp", stray},
    };
    writeBytes(folder + "0 start.qmp", textWith("Start", 0.1));
    for (const auto& c : cases)
        writeBytes(folder + c.fileName, c.bytes);
    // Removed by its bytes, however the test ends: the fixture's clean-up goes through JUCE's listing.
    struct Unlink
    {
        std::string path;
        ~Unlink() { ::unlink(path.c_str()); }
    } removeBadName{folder + cases[0].fileName};
    ASSERT_FALSE(HasFailure());

    // Made after the files, so that its preset list holds them.
    zezi::host::PluginHost plugin(vst3Module());
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    const auto tree = settledTree();
    ASSERT_NE(tree, nullptr);
    const auto* next = findNamed(*tree, "Next Preset");
    ASSERT_NE(next, nullptr);
    const auto nextAt =
        (boundsOf(*next).getCentre().toDouble() * tree->getDoubleAttribute("scale", 1.0)).toInt();

    const auto module = vst3Module().getFullPathName().toStdString();
    auto name = plugin.saveState()->getStringAttribute("presetName");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The bar: one step on, until the name changes.
        MessagePump::runFor(100); // past the bar's pause after a load
        ASSERT_TRUE(clickInWindow(window.nativeHandle(), nextAt.x, nextAt.y));
        std::unique_ptr<juce::XmlElement> fromBar;
        for (int waited = 0; waited < 5000; waited += 20)
        {
            MessagePump::runFor(20);
            fromBar = plugin.saveState();
            if (fromBar->getStringAttribute("presetName") != name)
                break;
        }
        parkPointer();
        name = fromBar->getStringAttribute("presetName");

        // The host, on the same file.
        const auto out = tempFile("preset-files-loaded.xml");
        out.deleteFile();
        const auto path = folder + c.fileName;
        const auto load = HostProcess::run(
            {"state", "load", path, out.getFullPathName().toStdString(), "--module", module});
        ASSERT_FALSE(load.crashed) << load.err;
        EXPECT_EQ(load.exitCode, 0) << load.err;
        const auto fromHost = juce::parseXML(out);
        if (fromHost == nullptr)
        {
            ADD_FAILURE() << "the host loaded nothing: " << load.err;
            continue;
        }
        const auto wav = tempFile("preset-files.wav");
        const auto render = HostProcess::run({"render", wav.getFullPathName().toStdString(), "--state", path,
                                              "--seconds", "0.2", "--notes", "60:0:0.1", "--module", module});
        EXPECT_EQ(render.exitCode, 0) << render.err;

        EXPECT_NE(name, "Error Loading Preset");
        EXPECT_EQ(name, fromHost->getStringAttribute("presetName"));
        EXPECT_EQ(fromBar->getDoubleAttribute("Attack"), fromHost->getDoubleAttribute("Attack"));
    }
    EXPECT_EQ(name, juce::String::fromUTF8("Str\xEF\xBF\xBDy")) << "the stray byte reads as U+FFFD";
}
} // namespace zezi::e2e
