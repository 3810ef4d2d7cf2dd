/*
 * Loads, saves, restores and looks up note tunings, checking the frequency table and the tuning
 * name after each step. Files go through loadTuningFile(), saved sessions through writeState() and
 * readState(), and both end in one table of 128 frequencies that getFrequency() reads.
 * getNoteFrequency() and shouldFilterNote() add a connected MTS-ESP master on top, played here by
 * a fake library, without altering the loaded table. A refused file must leave table and name as
 * they were, whereas an unusable saved state must fall back to the default tuning. The last test
 * replaces tables while a second thread reads them.
 */
#include "synth/QMTuningManager.h"
#include "tuning/TextFile.h"

#include "lib/mts/FakeMtsMaster.h"
#include "lib/tuning/TuningTestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

juce::File factory(const std::string& name)
{
    return juce::File(tuningtest::factoryFile(name));
}

// Writes the text to a scratch file and returns it, so that each case can state its file contents
// inline.
juce::File scratchFile(const std::string& name, const std::string& contents)
{
    return juce::File(tuningtest::writeScratch(name, contents));
}

// The expected default frequency of a key, computed by the same function the manager offers, which
// allows exact comparison.
float et(int note)
{
    return QMTuningManager::equalTemperedFrequency(note);
}

// No master library at all, whatever the machine has installed.
struct NoMaster : QMTuningManager
{
    NoMaster() : QMTuningManager(std::string()) {}
};

// Checks the name and all 128 keys. A failed ASSERT leaves only this helper, so the calling test
// carries on; the text in what identifies the step.
void expectDefault(const QMTuningManager& m, const std::string& what)
{
    EXPECT_EQ(m.getTuningName(), "Default") << what;
    const auto table = m.getFrequencyTable();
    for (int n = 0; n < QMTuningManager::numNotes; ++n)
        ASSERT_EQ(table[(size_t)n], et(n)) << what << " note " << n;
}

} // namespace

TEST(QMTuningManager, StartsInEqualTemperamentAt440)
{
    NoMaster m;
    expectDefault(m, "new");
    EXPECT_EQ(m.getFrequency(69), 440.0f);
    EXPECT_EQ(m.getFrequency(81), 880.0f);
    // Key 0 is 69 semitones below A: 440 x 2^(-69/12) = 8.1758 Hz. Key 127 is 58 above it: 440 x
    // 2^(58/12) = 12543.85 Hz.
    EXPECT_NEAR(m.getFrequency(0), 8.1758f, 1e-4f);
    EXPECT_NEAR(m.getFrequency(127), 12543.85f, 1e-2f);
    EXPECT_TRUE(m.mtsEnabled.load());
    EXPECT_FALSE(m.mpeMode.load());
    EXPECT_EQ(m.bendRangeUp.load(), 2);
    EXPECT_EQ(m.bendRangeDown.load(), 2);
    EXPECT_EQ(m.globalBend.load(), 0.0f);
    EXPECT_FLOAT_EQ(m.transposeFrequency(440.0f, 12.0f), 880.0f);
    EXPECT_TRUE(m.hasMtsClient());
    EXPECT_FALSE(m.hasMtsMaster());

    // The argument scales the whole table. Doubled, key 127 would reach about 25088 Hz and is held
    // at the 17000 Hz ceiling.
    m.rebuildFrequencyTable(2.0f);
    EXPECT_EQ(m.getFrequency(69), 880.0f);
    EXPECT_EQ(m.getFrequency(127), 17000.0f) << "clamped";
}

TEST(QMTuningManager, LoadsTunFilesByExtensionWithTheirName)
{
    NoMaster m;
    ASSERT_TRUE(m.loadTuningFile(factory("Equal 12 at 432 Hz.tun"))) << m.getLastError();
    EXPECT_EQ(m.getTuningName(), "Equal 12 at 432 Hz");
    EXPECT_NEAR(m.getFrequency(69), 432.0f, 1e-3f);
    // Key 57 lies an octave below key 69, so it gets half of 432 Hz.
    EXPECT_NEAR(m.getFrequency(57), 216.0f, 1e-3f);

    // The same valid text is saved under several names below, so that only the extension decides
    // whether it loads.
    std::string text;
    ASSERT_EQ(tuning::TextFile::read(tuningtest::factoryFile("Just 5-limit on C.tun"), text),
              tuning::TextFile::Status::ok);
    ASSERT_TRUE(m.loadTuningFile(scratchFile("my.scale.TUN", text))) << "upper-case extension";
    // Only the last extension is cut off, and an earlier dot stays in the name.
    EXPECT_EQ(m.getTuningName(), "my.scale");
    EXPECT_NEAR(m.getFrequency(64), 330.0f, 1e-3f);

    EXPECT_FALSE(m.loadTuningFile(scratchFile("notes.txt", text))) << "other extensions are ignored";
    EXPECT_FALSE(m.loadTuningFile(scratchFile("noextension", text)));
    EXPECT_EQ(m.getTuningName(), "my.scale");
}

TEST(QMTuningManager, AKeyboardMappingLaysOutTheNextScale)
{
    NoMaster m;
    // With no mapping loaded yet, 1/1 falls on key 60, and key 67 gets the pure fifth: 261.6256 x
    // 1.5 = 392.44 Hz.
    ASSERT_TRUE(m.loadTuningFile(factory("Just 5-limit.scl"))) << m.getLastError();
    EXPECT_EQ(m.getTuningName(), "Just 5-limit");
    EXPECT_NEAR(m.getFrequency(60), 261.6256f, 1e-3f) << "default layout: 1/1 on middle C";
    EXPECT_NEAR(m.getFrequency(67), 261.6256f * 1.5f, 1e-3f);

    // A mapping is remembered rather than applied: the table and the name stay until the next
    // scale is loaded.
    ASSERT_TRUE(m.loadTuningFile(factory("Middle C, A 440.kbm"))) << m.getLastError();
    EXPECT_EQ(m.getTuningName(), "Just 5-limit") << "a mapping alone changes nothing that sounds";
    EXPECT_NEAR(m.getFrequency(60), 261.6256f, 1e-3f);

    ASSERT_TRUE(m.loadTuningFile(factory("Just 5-limit.scl")));
    // The mapping now fixes A at 440 Hz. A is 5/3 above C, so C becomes 440 x 3/5 = 264 Hz and E
    // 264 x 5/4 = 330 Hz.
    EXPECT_NEAR(m.getFrequency(69), 440.0f, 1e-3f);
    EXPECT_NEAR(m.getFrequency(60), 264.0f, 1e-3f);
    EXPECT_NEAR(m.getFrequency(64), 330.0f, 1e-3f);

    ASSERT_TRUE(m.loadTuningFile(factory("Equal 31.scl")));
    EXPECT_NEAR(m.getFrequency(69), 440.0f, 1e-3f) << "the mapping stays for later scales";
    // Neighbouring keys are one scale step apart, whatever the size of the scale: 440 x 2^(1/31)
    // is about 449.95 Hz.
    EXPECT_NEAR(m.getFrequency(70), 440.0f * std::exp2(1.0f / 31.0f), 1e-3f);
}

// A whole [Exact Tuning] table: every key's cents above the base frequency.
std::string exactTuning(double baseHz, const std::function<double(int)>& cents)
{
    // Seventeen significant digits bring a double back unchanged from its text, so the file holds
    // exactly the value that was asked for.
    const auto number = [](double v)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.17g", v);
        return std::string(text);
    };
    std::string text = "[Exact Tuning]\nBaseFreq = " + number(baseHz) + "\n";
    for (int n = 0; n < QMTuningManager::numNotes; ++n)
        text += "note " + std::to_string(n) + " = " + number(cents(n)) + "\n";
    return text;
}

// 100 cents a key make 1200 cents, an octave, every 12 keys.
double equalSteps(int n)
{
    return 100.0 * n;
}

// Keys at the ends of real tunings load; those above the table's ceiling play at it.
TEST(QMTuningManager, TunesReachingTheEndsOfTheKeyboardLoadAndAreHeldAt17000Hz)
{
    NoMaster m;
    ASSERT_TRUE(m.loadTuningFile(scratchFile("twelve.tun", exactTuning(8.1757989156437, equalSteps))))
        << m.getLastError();
    // Key 0 has 0 cents here, so it sounds the base frequency itself.
    EXPECT_NEAR(m.getFrequency(0), 8.1758f, 1e-4f);
    EXPECT_NEAR(m.getFrequency(127), 12543.85f, 1e-2f);

    ASSERT_TRUE(m.loadTuningFile(factory("Equal 19.tun"))) << m.getLastError();
    EXPECT_EQ(m.getTuningName(), "Equal 19");
    EXPECT_NEAR(m.getFrequency(60), 261.6256f, 1e-3f);

    // An octave above 440 Hz: key 127 at 25 kHz.
    ASSERT_TRUE(m.loadTuningFile(scratchFile("high.tun", exactTuning(2.0 * 8.1757989156437, equalSteps))))
        << m.getLastError();
    // Key 69 shows the doubled base in full, while key 127 at about 25088 Hz is above the ceiling
    // but below the 30000 Hz at which a file is refused.
    EXPECT_NEAR(m.getFrequency(69), 880.0f, 1e-3f);
    EXPECT_EQ(m.getFrequency(127), 17000.0f);
}

// A file that cannot be read, or whose table cannot be played, changes nothing that sounds and says why.
TEST(QMTuningManager, RefusedTunFilesKeepThePlayingTuningAndSayWhy)
{
    // A folder with a tuning's extension gets past the extension check and has to fail when it is
    // opened.
    std::filesystem::create_directories(tuningtest::scratch("a folder.tun"));
    const auto device = tuningtest::scratch("device.tun");
    // An earlier run may have left the link behind, and create_symlink() throws if the name
    // exists. The link leads to a device that never reaches an end, so it must be turned down
    // before its contents are read.
    std::filesystem::remove(device);
    std::filesystem::create_symlink("/dev/zero", device);
    std::string equal19;
    ASSERT_EQ(tuning::TextFile::read(tuningtest::factoryFile("Equal 19.tun"), equal19),
              tuning::TextFile::Status::ok);
    struct Case
    {
        const char* what;
        juce::File file;
        const char* error; // a part of the reason given; nullptr: any reason
    };
    // Each file breaks one rule, and its error names the first key at fault. With a base of 1000
    // Hz and 100 cents a key, key 58 sounds at about 28509 Hz and is accepted, while key 59 at
    // 1000 x 2^(59/12), about 30204 Hz, is refused. The binary text passes its length of 5,
    // because otherwise the leading zero byte would end it.
    const std::vector<Case> cases{
        {"missing", juce::File(tuningtest::scratch("missing.tun").string()), "Error opening the file."},
        {"a folder", juce::File(tuningtest::scratch("a folder.tun").string()), "Error opening the file."},
        {"a device", juce::File(device.string()), "Error opening the file."},
        {"empty", scratchFile("empty.tun", ""), "no [Tuning] or [Exact Tuning] section"},
        {"no tuning section", scratchFile("info.tun", "[Info]\nName = x\n"), "no [Tuning]"},
        {"note out of range", scratchFile("range.tun", "[Tuning]\nnote 300 = 100\n"), "between 0 and 127"},
        {"value nan", scratchFile("nan.tun", "[Exact Tuning]\nnote 5 = nan\n"), "not a number of cents"},
        {"base frequency zero", scratchFile("base.tun", "[Exact Tuning]\nBaseFreq = 0\n"), "positive"},
        {"binary", scratchFile("binary.tun", std::string("\0\x01\xfe[\xff", 5)), nullptr},
        {"too large", scratchFile("large.tun", "[Tuning]\n" + std::string(2u << 20, ';')), "too large"},
        {"cut in half", scratchFile("half.tun", equal19.substr(0, equal19.size() / 2)), nullptr},
        {"cut after a line", scratchFile("cut.tun", equal19.substr(0, equal19.find("note 64 ="))),
         "ends after note 63"},
        {"base frequency 1e-300", scratchFile("tiny.tun", exactTuning(1.0e-300, equalSteps)),
         "note 0 would sound below 1 Hz"},
        {"cents of 1e6",
         scratchFile("cents.tun", exactTuning(8.18, [](int n) { return n == 9 ? 1e6 : 0.0; })),
         "note 9 would sound above 30000 Hz"},
        {"cents of -1e6",
         scratchFile("low.tun", exactTuning(8.18, [](int n) { return n == 9 ? -1e6 : 0.0; })),
         "note 9 would sound below 1 Hz"},
        {"a high base frequency", scratchFile("base1k.tun", exactTuning(1000.0, equalSteps)),
         "note 59 would sound above 30000 Hz"},
    };
    for (const auto& c : cases)
    {
        // Each case starts from a new manager already playing Equal 19, so a refusal that fell
        // back to the default would be noticed as well.
        NoMaster m;
        ASSERT_TRUE(m.loadTuningFile(factory("Equal 19.tun")));
        const auto before = m.getFrequencyTable();
        EXPECT_FALSE(m.loadTuningFile(c.file)) << c.what;
        EXPECT_EQ(m.getTuningName(), "Equal 19") << c.what;
        EXPECT_EQ(m.getFrequencyTable(), before) << c.what;
        // Where no particular text is expected, any non-empty reason will do.
        EXPECT_TRUE(m.getLastError().contains(c.error != nullptr ? c.error : "") &&
                    m.getLastError().isNotEmpty())
            << c.what << ": " << m.getLastError();

        // Still the loaded tuning's: a state saved now keeps it.
        juce::XmlElement state("ZARNSETTINGS");
        m.writeState(state);
        EXPECT_EQ(state.getStringAttribute("tuningName"), "Equal 19") << c.what;

        // A refusal must not block the next load.
        ASSERT_TRUE(m.loadTuningFile(factory("Equal 12 at 432 Hz.tun")));
        EXPECT_TRUE(m.getLastError().isEmpty()) << "a file that loads clears the reason";
    }
}

TEST(QMTuningManager, BrokenScalesAndMappingsChangeNothing)
{
    NoMaster m;
    ASSERT_TRUE(m.loadTuningFile(factory("Equal 19.scl")));
    const auto before = m.getFrequencyTable();
    // In turn: a missing file, a scale announcing five notes but listing one, a pitch that is a
    // word, a mapping whose reference frequency is not a number, and a mapping whose reference key
    // 61 falls on the unmapped entry x.
    const std::vector<juce::File> broken{
        juce::File(tuningtest::scratch("missing.scl").string()),
        scratchFile("short.scl", "Short\n5\n100.0\n"),
        scratchFile("word.scl", "Word\n1\nfifth\n"),
        scratchFile("nan.kbm", "0\n0\n127\n60\n69\nnan\n12\n"),
        scratchFile("unmapped.kbm", "2\n0\n127\n60\n61\n440\n12\n0\nx\n"),
    };
    for (const auto& file : broken)
    {
        EXPECT_FALSE(m.loadTuningFile(file)) << file.getFileName();
        EXPECT_TRUE(m.getLastError().isNotEmpty()) << file.getFileName();
        EXPECT_EQ(m.getTuningName(), "Equal 19") << file.getFileName();
        EXPECT_EQ(m.getFrequencyTable(), before) << file.getFileName();
    }
    // The refused mappings left the default layout in place.
    ASSERT_TRUE(m.loadTuningFile(factory("Equal 19.scl")));
    // Loading the same scale again gives an identical table only if no refused mapping was
    // remembered.
    EXPECT_EQ(m.getFrequencyTable(), before);
    EXPECT_TRUE(m.getLastError().isEmpty());
}

TEST(QMTuningManager, StateRoundTripKeepsTheTableExactly)
{
    NoMaster saved;
    juce::XmlElement plain("ZARNSETTINGS");
    saved.writeState(plain);
    EXPECT_EQ(plain.getStringAttribute("tuningName"), "Default");
    // The default tuning is saved by its name alone, without any frequencies.
    EXPECT_EQ(plain.getNumAttributes(), 1);

    ASSERT_TRUE(saved.loadTuningFile(factory("Just 5-limit on C.tun")));
    juce::XmlElement state("ZARNSETTINGS");
    saved.writeState(state);
    // The name plus one attribute per key, numbered 0 to 127 without leading zeros.
    EXPECT_EQ(state.getNumAttributes(), 1 + 128);
    EXPECT_EQ(state.getStringAttribute("tuningName"), "Just 5-limit on C");
    EXPECT_TRUE(state.hasAttribute("tuningVal0"));
    EXPECT_TRUE(state.hasAttribute("tuningVal127"));
    EXPECT_FALSE(state.hasAttribute("tuningVal128"));
    EXPECT_FALSE(state.hasAttribute("tuningVal007"));

    NoMaster restored;
    restored.readState(state);
    EXPECT_EQ(restored.getTuningName(), "Just 5-limit on C");
    // Values travel as JUCE's text of a double, six significant digits: restored exactly as that text.
    const auto table = saved.getFrequencyTable();
    const auto back = restored.getFrequencyTable();
    for (int n = 0; n < QMTuningManager::numNotes; ++n)
    {
        const auto text = juce::String(static_cast<double>(table[(size_t)n]));
        // Both directions are pinned down: the text that is written, and the float read back from
        // it. For example, 261.6256 is stored as 261.626, which is why the last check allows a
        // relative error of 1e-5.
        ASSERT_EQ(state.getStringAttribute("tuningVal" + juce::String(n)), text) << n;
        ASSERT_EQ(back[(size_t)n], static_cast<float>(text.getDoubleValue())) << n;
        ASSERT_NEAR(back[(size_t)n], table[(size_t)n], table[(size_t)n] * 1e-5f) << n;
    }

    // Back to the default through a state that says so.
    restored.readState(plain);
    expectDefault(restored, "Default state");
    // A state without any tuning attributes resets the manager as well; it does not keep what was
    // playing.
    restored.readState(juce::XmlElement("ZARNSETTINGS"));
    expectDefault(restored, "no tuning in the state");
}

TEST(QMTuningManager, RestoredValuesMissingOrUnplayableGiveTheDefaultAndHighOnesAreClamped)
{
    NoMaster source;
    ASSERT_TRUE(source.loadTuningFile(factory("Equal 12 at 432 Hz.tun")));
    juce::XmlElement good("ZARNSETTINGS");
    source.writeState(good);

    struct Case
    {
        const char* value; // nullptr: attribute removed
        float expected;    // 0: the default tuning
    };
    // Key 60 must be a whole number text from 1 to 30000. 0.99 and 30001 give up the entire
    // tuning, while 20000 and 30000 are accepted and held at 17000. Surrounding spaces are
    // allowed, trailing letters are not.
    const std::vector<Case> cases{
        {nullptr, 0.0f},     {"nan", 0.0f},
        {"inf", 0.0f},       {"-inf", 0.0f},
        {"", 0.0f},          {"abc", 0.0f},
        {"12abc", 0.0f},     {"1e999", 0.0f},
        {"0", 0.0f},         {"-3", 0.0f},
        {"1e-300", 0.0f},    {"0.001", 0.0f},
        {"0.99", 0.0f},      {"1e9", 0.0f},
        {"30001", 0.0f},     {"1", 1.0f},
        {"20000", 17000.0f}, {"30000", 17000.0f},
        {" 250.5 ", 250.5f}, {"8.175798915643707", 8.175798915643707f},
    };
    for (const auto& c : cases)
    {
        // A copy of the good state, so that key 60 is the only thing wrong in it.
        juce::XmlElement state(good);
        if (c.value == nullptr)
            state.removeAttribute("tuningVal60");
        else
            state.setAttribute("tuningVal60", c.value);
        NoMaster m;
        // A different tuning is already loaded, so a state that is refused must visibly replace it
        // with the default.
        ASSERT_TRUE(m.loadTuningFile(factory("Just 5-limit.scl")));
        m.readState(state);
        const std::string what = c.value == nullptr ? "missing" : c.value;
        if (c.expected == 0.0f)
        {
            expectDefault(m, what);
            continue;
        }
        EXPECT_EQ(m.getTuningName(), "Equal 12 at 432 Hz") << what;
        EXPECT_EQ(m.getFrequency(60), c.expected) << what;
        // An untouched key shows that the rest of the saved table came along with the changed
        // value.
        EXPECT_EQ(m.getFrequency(69), source.getFrequency(69)) << what;
    }

    // Beyond the keyboard's 88 keys a key needs a frequency, not the band: 0.5 Hz on key 5 loads (a coarse
    // tuning's lowest keys), nothing at all does not.
    for (const auto& [value, loads] : {std::pair{"0.5", true}, {"0", false}, {"1e-300", false}})
    {
        juce::XmlElement state(good);
        // Key 5 lies below the 88 keys, which run from 21 to 108, so the lower limit of 1 Hz does
        // not apply to it.
        state.setAttribute("tuningVal5", value);
        NoMaster m;
        m.readState(state);
        EXPECT_EQ(m.getTuningName(), loads ? "Equal 12 at 432 Hz" : "Default") << value;
    }

    // Whole tables that cannot play: every key at the same unplayable value.
    for (const char* value : {"0", "-440", "1e-300", "0.01", "1e30"})
    {
        juce::XmlElement state(good);
        for (int n = 0; n < QMTuningManager::numNotes; ++n)
            state.setAttribute("tuningVal" + juce::String(n), value);
        NoMaster m;
        ASSERT_TRUE(m.loadTuningFile(factory("Equal 19.tun")));
        m.readState(state);
        // A refused state gives the default tuning, not the Equal 19 that was loaded before;
        // refused files behave the other way round.
        expectDefault(m, std::string("every key at ") + value);
    }
}

// Without a running master the loaded tuning plays and names itself, whatever "EnableMTS" says: with no
// master library, and with the library but no master.
TEST(QMTuningManager, WithoutARunningMasterTheLoadedTuningPlays)
{
    FakeMtsMaster master;
    ASSERT_TRUE(master.loaded());
    // The filter is set although the master is not running, so the checks below prove that it is
    // ignored in that state.
    master.setFiltered(-1, 60, true);
    for (const std::string& library : {std::string(), std::string(FakeMtsMaster::path)})
    {
        QMTuningManager m{library};
        ASSERT_TRUE(m.loadTuningFile(factory("Equal 12 at 432 Hz.tun")));
        // Channels 0, -1 and 17 lie outside MIDI's 1 to 16 and must be answered from the loaded
        // tuning too.
        for (const bool enabled : {true, false})
            for (const int channel : {1, 16, 0, -1, 17})
            {
                SCOPED_TRACE(testing::Message() << "library '" << library << "', EnableMTS " << enabled
                                                << ", channel " << channel);
                m.mtsEnabled = enabled;
                EXPECT_FALSE(m.isMtsPlaying());
                EXPECT_NEAR(m.getNoteFrequency(69, channel), 432.0f, 1e-3f);
                EXPECT_EQ(m.getNoteFrequency(60, channel), m.getFrequency(60));
                // Filtering takes channels counted from 0, frequencies take them counted from 1,
                // hence the subtraction.
                EXPECT_FALSE(m.shouldFilterNote(60, channel - 1));
                EXPECT_EQ(m.getPlayingTuningName(), "Equal 12 at 432 Hz");
            }
    }
}

// A master that connects takes over every note and the name while "EnableMTS" is on; when it leaves, or
// for a value it cannot give, the loaded tuning answers again.
TEST(QMTuningManager, ARunningMasterRetunesAndFiltersWhileEnableMtsIsOn)
{
    FakeMtsMaster master;
    ASSERT_TRUE(master.loaded());
    // The numbers tell where an answer came from: key 69 is 169 Hz in the single table and 1069 Hz
    // in the table of MTS-ESP channel 2, which is MIDI channel 3.
    for (int n = 0; n < 128; ++n)
    {
        master.setFrequency(-1, n, 100.0 + n);
        master.setFrequency(2, n, 1000.0 + n);
    }
    master.setMultiChannel(2, true);
    master.setFiltered(-1, 61, true);
    master.setFiltered(2, 62, true);

    // Counted before the manager exists; the inner scope then destroys it, so both registering and
    // deregistering can be seen.
    const int before = master.clientCount();
    {
        QMTuningManager m{std::string(FakeMtsMaster::path)};
        EXPECT_EQ(master.clientCount(), before + 1) << "registered";
        ASSERT_TRUE(m.loadTuningFile(factory("Equal 31.scl")));
        const float loaded69 = m.getFrequency(69);
        // The loaded scale puts key 69 at about 320 Hz. Were it near 440 Hz, a wrong fall-back to
        // equal temperament could pass for the loaded tuning.
        ASSERT_GT(std::abs(loaded69 - 440.0f), 1.0f) << "the loaded tuning differs from 12-TET";
        EXPECT_EQ(m.getNoteFrequency(69, 1), loaded69) << "library there, no master running";
        EXPECT_EQ(m.getPlayingTuningName(), "Equal 31");

        master.setRunning(true);
        EXPECT_TRUE(m.hasMtsMaster());
        EXPECT_TRUE(m.isMtsPlaying());
        EXPECT_EQ(m.getNoteFrequency(69, 1), 169.0f) << "MIDI channel 1 is MTS-ESP channel 0";
        EXPECT_EQ(m.getNoteFrequency(69, 3), 1069.0f) << "MIDI channel 3 has its own table";
        EXPECT_EQ(m.getNoteFrequency(69, -1), 169.0f) << "no channel: the single table";
        // Key 61 is filtered in the single table, key 62 only on channel 2; these channel
        // arguments count from 0, with -1 for none.
        EXPECT_TRUE(m.shouldFilterNote(61, -1));
        EXPECT_TRUE(m.shouldFilterNote(62, 2));
        EXPECT_FALSE(m.shouldFilterNote(62, 1));
        EXPECT_EQ(m.getPlayingTuningName(), "Fake master scale");
        EXPECT_EQ(m.getTuningName(), "Equal 31") << "the saved tuning stays the loaded one";

        // Only the key with the unusable value falls back to the loaded tuning; the master stays
        // connected.
        master.setFrequency(-1, 70, std::nan(""));
        EXPECT_EQ(m.getNoteFrequency(70, 1), m.getFrequency(70)) << "an unusable master value";
        // No name, an empty one and a blank one all count as unnamed, and a general label is shown
        // instead.
        for (const char* unnamed : {static_cast<const char*>(nullptr), "", "  "})
        {
            master.setScaleName(unnamed);
            EXPECT_EQ(m.getPlayingTuningName(), "MTS-ESP");
        }
        master.setScaleName("Fake master scale");

        m.mtsEnabled = false;
        EXPECT_FALSE(m.isMtsPlaying());
        EXPECT_EQ(m.getNoteFrequency(69, 3), loaded69) << "off: the loaded tuning";
        EXPECT_FALSE(m.shouldFilterNote(61, -1));
        EXPECT_EQ(m.getPlayingTuningName(), "Equal 31");

        // Switched on again first, so that the fall-back checked next can only be due to the
        // master leaving.
        m.mtsEnabled = true;
        master.setRunning(false);
        EXPECT_EQ(m.getNoteFrequency(69, 3), loaded69) << "the master left";
        EXPECT_FALSE(m.shouldFilterNote(61, -1));
        EXPECT_EQ(m.getPlayingTuningName(), "Equal 31");
    }
    EXPECT_EQ(master.clientCount(), before) << "deregistered";
}

// Tables replaced while a reader plays: every value read belongs to one of the published tables.
TEST(QMTuningManager, ReadersNeverSeeAHalfReplacedTable)
{
    NoMaster m;
    // With the master left out, each lookup can only be answered from the table being replaced.
    m.mtsEnabled = false;
    ASSERT_TRUE(m.loadTuningFile(factory("Equal 12 at 432 Hz.tun")));
    // The second of the two tables that can be published. It is copied up front, so the reader
    // compares with a value that never changes.
    const auto other = m.getFrequencyTable();
    m.resetToDefault();

    std::atomic<bool> done{false};
    // Counted atomically on the reader thread and compared once that thread has ended.
    std::atomic<int> strays{0};
    std::thread reader(
        [&]
        {
            while (!done.load())
                for (int n = 0; n < 128; ++n)
                {
                    const float f = m.getNoteFrequency(n, 1);
                    // Exact comparison works because loading the same file or resetting always
                    // yields the same floats.
                    if (f != et(n) && f != other[(size_t)n])
                        strays.fetch_add(1);
                }
        });
    for (int i = 0; i < 300; ++i)
    {
        if (i % 2 == 0)
            m.loadTuningFile(factory("Equal 12 at 432 Hz.tun"));
        else
            m.resetToDefault();
        // Called after every replacement while the reader is still looking up notes, so collecting
        // is tested against a running reader too.
        m.collect();
    }
    // Must be set before join(), since the reader loops until it sees the flag.
    done = true;
    reader.join();
    EXPECT_EQ(strays.load(), 0);
}
