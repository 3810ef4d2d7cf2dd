// The host never crashes on bad input: it names the problem on stderr and exits non-zero.
#include "HostProcess.h"
#include "PluginFixture.h"

namespace zezi::e2e
{
TEST(HostBadInput, FailsWithAClearMessageAndNoOutput)
{
    const auto module = PluginFixture::vst3Module().getFullPathName().toStdString();
    const auto out = PluginFixture::tempFile("bad-input-out").getFullPathName().toStdString();

    const auto garbage = PluginFixture::tempFile("garbage-state.xml");
    ASSERT_TRUE(garbage.replaceWithText("ZZZ\x01\x02 definitely not a state <<<"));
    const auto garbageChunk = PluginFixture::tempFile("garbage-chunk.bin");
    const unsigned char chunk[] = {0x56, 0x43, 0x32, 0x21, 0xff, 0xff, 0xff, 0x7f, '<', 'a'};
    ASSERT_TRUE(garbageChunk.replaceWithData(chunk, sizeof chunk));
    const auto badMidi = PluginFixture::tempFile("garbage.mid");
    ASSERT_TRUE(badMidi.replaceWithText("MThd but not really a MIDI file"));
    const auto notAModule = PluginFixture::tempFile("not-a-plugin.vst3");
    ASSERT_TRUE(notAModule.replaceWithText("not a bundle"));
    const auto garbagePath = garbage.getFullPathName().toStdString();
    // Well-formed, but another plug-in's state: applying it would leave the default patch in place.
    const auto foreign = PluginFixture::tempFile("foreign-state.xml");
    ASSERT_TRUE(foreign.replaceWithText("<?xml version=\"1.0\"?>\n<KELDOSETTINGS Attack=\"0.9\"/>\n"));
    const auto foreignPath = foreign.getFullPathName().toStdString();

    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"missing module", {"info", "--module", "/nonexistent/Rerazozed ZEZI.vst3"}, 1, "not found"},
        {"module of unknown kind", {"info", "--module", garbagePath}, 1, "unsupported plug-in module"},
        {"file that is no module",
         {"info", "--module", notAModule.getFullPathName().toStdString()},
         1,
         "plug-in"},
        {"garbage state file", {"state", "load", garbagePath, out, "--module", module}, 1, "bad state file"},
        {"chunk with a length past its end",
         {"state", "load", garbageChunk.getFullPathName().toStdString(), out, "--module", module},
         1,
         "truncated"},
        {"missing state file",
         {"render", out, "--state", "/nonexistent.xml", "--module", module},
         1,
         "not found"},
        {"unknown parameter",
         {"render", out, "--param", "No Such Knob=0.5", "--module", module},
         1,
         "unknown parameter \"No Such Knob\""},
        {"unknown parameter in text",
         {"text", "No Such Knob", "--value", "0.5", "--module", module},
         1,
         "unknown parameter"},
        {"value out of range",
         {"render", out, "--param", "Bypass=1.5", "--module", module},
         1,
         "from 0 to 1"},
        {"value not a number",
         {"render", out, "--param", "Bypass=loud", "--module", module},
         2,
         "expects a number"},
        {"bad note list", {"render", out, "--notes", "60:0", "--module", module}, 1, "bad note entry"},
        {"empty note list", {"render", out, "--notes", "", "--module", module}, 1, "the note list is empty"},
        {"note list of separators only",
         {"render", out, "--notes", " , ", "--module", module},
         1,
         "the note list is empty"},
        {"state of another plug-in to render",
         {"render", out, "--state", foreignPath, "--notes", "60:0:1", "--module", module},
         1,
         "cannot apply state file"},
        {"state of another plug-in to load",
         {"state", "load", foreignPath, out, "--module", module},
         1,
         "root element <KELDOSETTINGS> is not the plug-in's <ZARNSETTINGS>"},
        {"note out of range", {"render", out, "--notes", "128:0:1", "--module", module}, 1, "from 0 to 127"},
        {"garbage MIDI file",
         {"render", out, "--midi", badMidi.getFullPathName().toStdString(), "--module", module},
         1,
         "bad MIDI file"},
        {"output folder missing",
         {"render", "/nonexistent/dir/out.wav", "--module", module},
         1,
         "does not exist"},
        {"unknown command", {"frobnicate", "--module", module}, 2, "unknown command \"frobnicate\""},
        {"no command", {}, 2, "no command"},
        {"unknown option", {"info", "--colour", "red", "--module", module}, 2, "unknown option"},
        {"no module", {"info"}, 2, "--module"},
        {"bad sample rate", {"render", out, "--sample-rate", "0", "--module", module}, 1, "sample rate"},
        {"bad block size", {"render", out, "--block-size", "-4", "--module", module}, 2, "--block-size"},
        {"bad length", {"render", out, "--seconds", "inf", "--module", module}, 2, "--seconds"},
        {"state without a verb", {"state", "--module", module}, 2, "save OUT.xml"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::File(out).deleteFile();
        const auto run = HostProcess::run(c.args);
        ASSERT_FALSE(run.crashed) << "the host crashed; stderr: " << run.err;
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_TRUE(juce::String(run.err).contains(c.message)) << "stderr: " << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_FALSE(juce::File(out).exists());
    }
}
} // namespace zezi::e2e
