// The host never crashes on bad input and never turns it into a silent or partial result: it names the
// problem on stderr and exits non-zero.
#include "HostProcess.h"
#include "PluginFixture.h"

#include <unistd.h>

#include <optional>

namespace zezi::e2e
{
// Builds the broken inputs as files first, then runs the host once per table row as a child
// process, so that a crash ends the child and not the test. A row passes when the exit code
// matches, stderr holds the expected fragment, stdout is empty and no file exists at the shared
// output path.
TEST(HostBadInput, FailsWithAClearMessageAndNoOutput)
{
    const auto module = PluginFixture::vst3Module().getFullPathName().toStdString();
    // One output path serves the whole table, as a WAV for render and as a state file for state
    // load, which is why the loop deletes it before each run.
    const auto out = PluginFixture::tempFile("bad-input-out").getFullPathName().toStdString();

    const auto garbage = PluginFixture::tempFile("garbage-state.xml");
    // The space after \x02 matters: a hex escape takes in as many hex digits as follow it, so
    // without the space it would swallow the "def" of the next word.
    ASSERT_TRUE(garbage.replaceWithText("ZZZ\x01\x02 definitely not a state <<<"));
    const auto garbageChunk = PluginFixture::tempFile("garbage-chunk.bin");
    // Raw bytes from an array, so no terminating zero is added as a string literal would: the file
    // holds exactly ten bytes and ends right after the 'a'. The host has to answer "truncated"
    // rather than read on past that end.
    const unsigned char chunk[] = {0x56, 0x43, 0x32, 0x21, 0xff, 0xff, 0xff, 0x7f, '<', 'a'};
    ASSERT_TRUE(garbageChunk.replaceWithData(chunk, sizeof chunk));
    const auto badMidi = PluginFixture::tempFile("garbage.mid");
    // Starts with the four letters that open a real Standard MIDI file, so a check of those alone
    // would let it through; what follows is text where the header's length and fields belong.
    ASSERT_TRUE(badMidi.replaceWithText("MThd but not really a MIDI file"));
    const auto notAModule = PluginFixture::tempFile("not-a-plugin.vst3");
    ASSERT_TRUE(notAModule.replaceWithText("not a bundle"));
    const auto garbagePath = garbage.getFullPathName().toStdString();
    // Well-formed, but another plug-in's state: applying it would leave the default patch in place.
    const auto foreign = PluginFixture::tempFile("foreign-state.xml");
    ASSERT_TRUE(foreign.replaceWithText("<?xml version=\"1.0\"?>\n<KELDOSETTINGS Attack=\"0.9\"/>\n"));
    const auto foreignPath = foreign.getFullPathName().toStdString();
    // A state cut short before the '>' of its root's opening tag, and one cut inside its elements.
    const auto cutInTag = PluginFixture::tempFile("cut-in-tag.xml");
    ASSERT_TRUE(cutInTag.replaceWithText(
        "<?xml version=\"1.0\"?>\n<ZARNSETTINGS pluginVersion=\"1.3.0\" Attack=\"0.9\""));
    const auto cutInside = PluginFixture::tempFile("cut-inside.xml");
    ASSERT_TRUE(cutInside.replaceWithText(
        "<?xml version=\"1.0\"?>\n<ZARNSETTINGS Attack=\"0.9\">\n  <modulation/>\n"));
    const auto emptyMidi = PluginFixture::tempFile("empty.mid");
    ASSERT_TRUE(emptyMidi.replaceWithText(""));
    // Standard MIDI files that would play nothing within a 2 s render.
    const auto writeMidi = [](const juce::File& file, std::optional<double> noteAt)
    {
        juce::MidiMessageSequence track;
        // 500000 microseconds per quarter note are two quarters a second. With the 960 ticks per
        // quarter set below, one second is 1920 ticks, which is the 960.0 * 2.0 in the note times;
        // tempo, resolution and that factor have to change together.
        track.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0.0);
        // Without a time the track keeps just its tempo event: a well-formed file with nothing to
        // play, which the host must tell apart from a damaged one.
        if (noteAt)
        {
            // For noteAt = 3.0 the note starts at tick 3 * 1920 = 5760 and ends a second later at
            // tick 7680. The host has to turn the ticks back into seconds to report "its first
            // note starts at 3 s".
            track.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)),
                           *noteAt * 960.0 * 2.0);
            track.addEvent(juce::MidiMessage::noteOff(1, 60), (*noteAt + 1.0) * 960.0 * 2.0);
        }
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote(960);
        midi.addTrack(track);
        // A FileOutputStream opens an existing file at its end, so a leftover from an earlier run
        // would stay in front of the new data.
        file.deleteFile();
        juce::FileOutputStream stream(file);
        // The stream is a local, so its buffer is flushed and the file closed when the lambda
        // returns, before the host process opens it.
        return stream.openedOk() && midi.writeTo(stream);
    };
    const auto noNotes = PluginFixture::tempFile("no-notes.mid");
    ASSERT_TRUE(writeMidi(noNotes, std::nullopt));
    const auto lateNotes = PluginFixture::tempFile("late-notes.mid");
    // Three seconds lies past the 2 s that a render lasts when no length is given, so the file is
    // valid but none of its notes would be heard.
    ASSERT_TRUE(writeMidi(lateNotes, 3.0));
    const auto emptyModule = PluginFixture::tempFile("empty-module.so");
    ASSERT_TRUE(emptyModule.replaceWithText(""));
    const auto hollowBundle = PluginFixture::tempFile("hollow.vst3");
    // Creates the bundle folder along with its Contents folder and puts no library inside. The
    // expected message looks for hollow.so, named after the bundle, so renaming this file means
    // changing that row too.
    ASSERT_TRUE(hollowBundle.getChildFile("Contents").createDirectory());
    const auto path = [](const juce::File& f)
    {
        return f.getFullPathName().toStdString();
    };

    // One run of the host: the arguments after the program's name and what must come of them.
    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        // In this table 2 goes with a command line the host cannot use (an unknown command or
        // option, a missing verb, an option value it rejects outright), and 1 with a well-formed
        // request that fails on its files or values. So "Bypass=loud" gives 2, but "Bypass=1.5" is
        // a number out of range and gives 1.
        int exitCode;
        // A fragment that stderr must contain, matched with its case; the rest of the wording is
        // free to change.
        const char* message;
    };
    // Some messages depend on the host's defaults, as their rows pass no length, rate or block
    // size: "the 2 s render" and "last block is 187" change when those defaults do. The end of the
    // render is exclusive, so a note at exactly 2 s is refused like one at 5 s. In
    // "60:0:1,60:5:1:100" the first note is fine, yet the whole render is refused instead of
    // playing a part. The list is not const because one more row may be added below.
    std::vector<Case> cases = {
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
        {"state cut short in its root's tag",
         {"render", out, "--state", path(cutInTag), "--notes", "60:0:1", "--module", module},
         1,
         "the text is cut short"},
        {"state cut short inside its elements",
         {"state", "load", path(cutInside), out, "--module", module},
         1,
         "bad state file"},
        {"state file that is a folder",
         {"render", out, "--state", "/tmp", "--module", module},
         1,
         "is a folder"},
        {"note after the end",
         {"render", out, "--notes", "60:0:1,60:5:1:100", "--module", module},
         1,
         "\"60:5:1:100\": it starts at 5 s, at or after the end of the 2 s render"},
        {"note at the end", {"render", out, "--notes", "60:2:1", "--module", module}, 1, "after the end"},
        {"unparsable note time",
         {"render", out, "--notes", "60:1e:1", "--module", module},
         1,
         "not a number"},
        {"note time with two points",
         {"render", out, "--notes", "60:0.2.5:1", "--module", module},
         1,
         "not a number"},
        {"empty MIDI file",
         {"render", out, "--midi", path(emptyMidi), "--module", module},
         1,
         "the file is empty"},
        {"MIDI file without notes",
         {"render", out, "--midi", path(noNotes), "--module", module},
         1,
         "holds no notes"},
        {"MIDI file whose notes start after the end",
         {"render", out, "--midi", path(lateNotes), "--module", module},
         1,
         "its first note starts at 3 s"},
        {"render shorter than a sample",
         {"render", out, "--seconds", "1e-6", "--module", module},
         1,
         "one sample"},
        {"bypass past the last block",
         {"render", out, "--bypass-from-block", "200", "--module", module},
         1,
         "last block is 187"},
        {"text the plug-in cannot read",
         {"render", out, "--param-text", "Cutoff=2.00kHz", "--module", module},
         1,
         "reads no value from \"2.00kHz\""},
        {"unparsable number",
         {"render", out, "--seconds", "1.5s", "--module", module},
         2,
         "expects a number"},
        {"negative tail", {"render", out, "--tail", "-1", "--module", module}, 2, "--tail"},
        {"render option to another command",
         {"state", "save", out, "--notes", "60:0:1", "--module", module},
         2,
         "--notes applies only to the render command"},
        {"text option to another command",
         {"info", "--value", "0.5", "--module", module},
         2,
         "only to the text"},
        {"output where nothing can be made",
         {"render", "/proc/zezi-out.wav", "--module", module},
         1,
         "cannot write \"/proc/zezi-out.wav\": No such file or directory"},
        {"output on a full disk", {"render", "/dev/full", "--module", module}, 1, "No space left on device"},
        {"state saved on a full disk",
         {"state", "save", "/dev/full", "--module", module},
         1,
         "cannot write state file \"/dev/full\": No space left on device"},
        {"empty module", {"info", "--module", path(emptyModule)}, 1, "the file is empty"},
        {"bundle without its library",
         {"info", "--module", path(hollowBundle)},
         1,
         "holds no Contents/x86_64-linux/hollow.so"},
    };
    // Permissions bind everyone but the superuser.
    const auto locked = PluginFixture::tempFile("locked");
    // The conditions run in order, and if one of them fails the row is left out without failing
    // the test. The folder must exist before it is made read-only; after that no file can be
    // created in it.
    if (::geteuid() != 0 && locked.createDirectory() && locked.setReadOnly(true))
        cases.push_back({"output in a folder without write permission",
                         {"render", path(locked.getChildFile("out.wav")), "--module", module},
                         1,
                         "Permission denied"});

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::File(out).deleteFile();
        const auto run = HostProcess::run(c.args);
        // An assertion that ends the test, since a crashed run has no exit code or message worth
        // comparing. The checks below let the remaining rows run on.
        ASSERT_FALSE(run.crashed) << "the host crashed; stderr: " << run.err;
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_TRUE(juce::String(run.err).contains(c.message)) << "stderr: " << run.err;
        // Holds for info and text as well, whose rows all fail here: a failed command must not
        // leave output that a script could take for a result.
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_FALSE(juce::File(out).exists());
    }
    // Writing to /dev/full fails with a full-disk error. A host that clears away its partial
    // output after a failed write must not remove the device node, which would succeed when the
    // tests run as root.
    EXPECT_TRUE(juce::File("/dev/full").exists()) << "a device given as the output stays";
}
// States the plug-in's own reader refuses (nesting the parser cannot safely recurse, more elements or
// attributes than any state holds, more bytes than it reads) are refused by the host too, before JUCE's
// recursive parser sees them, rather than crashing it or playing the default patch.
TEST(HostBadInput, StatesThePluginRefusesAreRefusedWithAMessage)
{
    const auto module = PluginFixture::vst3Module().getFullPathName().toStdString();
    const auto out = PluginFixture::tempFile("refused-state-out").getFullPathName().toStdString();
    // Built in one piece or in a growing stream: a juce::String appended to piece by piece is copied whole
    // at each step, which under a sanitizer's instrumented copies takes the better part of an hour.
    const auto nested = [](int depth)
    {
        // The tags are balanced, so depth is the one thing wrong with the text. At 50,000 levels
        // it is 50,000 * 11 characters, about 550 KB, which stays below the 4 MB size limit, so
        // the depth limit is the one that answers.
        return "<?xml version=\"1.0\"?>\n<ZARNSETTINGS presetName=\"Deep\">" +
               juce::String::repeatedString("<row>", depth) + juce::String::repeatedString("</row>", depth) +
               "</ZARNSETTINGS>\n";
    };
    const auto attributes = [](int count)
    {
        juce::MemoryOutputStream text;
        text << "<?xml version=\"1.0\"?>\n<ZARNSETTINGS presetName=\"Wide\"";
        // The number makes each name different, as XML forbids an attribute to appear twice in one
        // element. 100,000 of them pass the limit of 65536 yet come to about 1.1 MB, so the size
        // limit does not step in first.
        for (int i = 0; i < count; ++i)
            text << " a" << i << "=\"1\"";
        text << "/>\n";
        return text.toString();
    };
    // 5 * 1024 * 1024 is 5,242,880 characters against a limit of 4,194,304 bytes. A single long
    // attribute keeps the depth and the attribute count small, leaving size as the reason for the
    // refusal.
    const auto bigRow = "<?xml version=\"1.0\"?>\n<ZARNSETTINGS presetName=\"Big\" Row=\"" +
                        juce::String::repeatedString("x", 5 * 1024 * 1024) + "\"/>\n";
    const struct
    {
        const char* what;
        juce::String text;
        const char* message;
    } states[] = {
        {"nesting 50,000 deep", nested(50'000), "deeper than 128"},
        {"nesting 200 deep", nested(200), "deeper than 128"},
        {"100,000 attributes", attributes(100'000), "65536 attributes"},
        {"a 5 MB row", bigRow, "larger than the 4 MB"},
    };
    // The 200-deep state lies closer to the limit of 128 and shows that the limit itself is
    // applied, not just that extreme depth fails.
    for (const auto& state : states)
    {
        const auto file = PluginFixture::tempFile("refused-state.xml");
        ASSERT_TRUE(file.replaceWithText(state.text));
        const auto path = file.getFullPathName().toStdString();
        // Both commands that take a state file have to refuse it: state load, which would write a
        // state, and render, which would write audio. The first argument tells them apart in the
        // trace.
        for (const auto& args : {std::vector<std::string>{"state", "load", path, out, "--module", module},
                                 std::vector<std::string>{"render", out, "--state", path, "--notes", "60:0:1",
                                                          "--module", module}})
        {
            SCOPED_TRACE(std::string(state.what) + ", " + args[0]);
            juce::File(out).deleteFile();
            const auto run = HostProcess::run(args);
            ASSERT_FALSE(run.crashed) << "the host crashed; stderr: " << run.err;
            EXPECT_EQ(run.exitCode, 1) << run.err;
            // Checked apart from the limit's own message, so that a plain parse error which
            // happened to mention the same number would not pass for a refusal.
            EXPECT_TRUE(juce::String(run.err).contains("the plug-in refuses it")) << "stderr: " << run.err;
            EXPECT_TRUE(juce::String(run.err).contains(state.message)) << "stderr: " << run.err;
            EXPECT_FALSE(juce::File(out).exists());
        }
    }
}
} // namespace zezi::e2e
