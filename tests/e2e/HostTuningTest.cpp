// Tunings through the real VST3 module: a tuning table carried by the state retunes the notes whether the
// "EnableMTS" option is on or off, as no MTS-ESP master runs here; the state keeps the table, and a table
// with a key that is missing or cannot be played gives the default tuning while the rest of the patch
// loads.
#include "E2ESignal.h"
#include "HostNoteFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>

namespace zezi::e2e
{
namespace
{

constexpr double rate = 48000.0;

juce::File factoryTuning(const char* name)
{
    return juce::File(ZEZI_TEST_DATA_DIR)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile("plugin/resources/tunings")
        .getChildFile(name);
}

// The note frequencies of a .tun file's [Exact Tuning] section: "BaseFreq" is note 0 in Hz, and
// "note n = cents" is note n's distance from it.
std::array<double, 128> readExactTuning(const juce::File& file)
{
    std::array<double, 128> table{};
    juce::StringArray lines;
    file.readLines(lines);
    bool exact = false;
    double base = 0.0;
    for (auto line : lines)
    {
        line = line.trim();
        if (line.startsWith("["))
            exact = line.equalsIgnoreCase("[Exact Tuning]");
        else if (exact && line.startsWithIgnoreCase("BaseFreq"))
            base = line.fromFirstOccurrenceOf("=", false, false).getDoubleValue();
        else if (exact && line.startsWithIgnoreCase("note "))
        {
            const int note = line.substring(5).upToFirstOccurrenceOf("=", false, false).trim().getIntValue();
            const double cents = line.fromFirstOccurrenceOf("=", false, false).getDoubleValue();
            if (note >= 0 && note < 128)
                table[static_cast<size_t>(note)] = cents;
        }
    }
    for (auto& cents : table)
        cents = base * std::pow(2.0, cents / 1200.0);
    return table;
}

// The state attributes of a tuning table, named after its file.
HostNoteFixture::Attributes tuningAttributes(const char* fileName)
{
    const auto file = factoryTuning(fileName);
    const auto table = readExactTuning(file);
    HostNoteFixture::Attributes attributes{{"tuningName", file.getFileNameWithoutExtension()}};
    for (int n = 0; n < 128; ++n)
        attributes.emplace_back("tuningVal" + juce::String(n),
                                juce::String(table[static_cast<size_t>(n)], 9));
    return attributes;
}

HostNoteFixture::Attributes operator+(HostNoteFixture::Attributes a, const HostNoteFixture::Attributes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The plug-in reads its "EnableMTS" option from the user's options file when it is created, so each suite
// writes the file before its plug-in is loaded and removes it again after.
template <bool mtsEnabled> class TuningFixture : public HostNoteFixture
{
public:
    static void SetUpTestSuite()
    {
        optionsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE(optionsFile().replaceWithText(
            juce::String(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"EnableMTS\" "
                "val=\"") +
            (mtsEnabled ? "1.0" : "0.0") + "\"/>\n</PROPERTIES>\n"));
        HostNoteFixture::SetUpTestSuite();
    }

    static void TearDownTestSuite()
    {
        HostNoteFixture::TearDownTestSuite(); // the plug-in saves its options as it goes
        optionsFile().deleteFile();
    }

protected:
    // The pitch of one note of a sine, in its sustain.
    double pitchOf(int note)
    {
        const auto audio = play(1.0, {{0.0, on(1, note)}}, rate);
        return signal::zeroCrossingFrequency(signal::slice(audio, 0, rate, 0.4, 1.0), rate);
    }

    void expectTheTablesOfTheStatesPlay();
};

class HostTuningMtsOff : public TuningFixture<false>
{
};

class HostTuningMtsOn : public TuningFixture<true>
{
};

struct PitchCase
{
    const char* tuning; // a factory .tun file, or none for the default tuning
    int note;
    double hz;
};

// Expected pitches from the scales themselves: A at 432 Hz in equal steps, and just intonation on C with
// A at 440 Hz, so C is 264 Hz.
const PitchCase loadedTunings[] = {
    {nullptr, 69, 440.0},
    {"Equal 12 at 432 Hz.tun", 69, 432.0},
    {"Equal 12 at 432 Hz.tun", 60, 432.0 * std::pow(2.0, -9.0 / 12.0)},
    {"Just 5-limit on C.tun", 64, 264.0 * 5.0 / 4.0},
    {"Just 5-limit on C.tun", 67, 264.0 * 3.0 / 2.0},
    {"Just 5-limit on C.tun", 70, 264.0 * 9.0 / 5.0},
};
} // namespace

template <bool mtsEnabled> void TuningFixture<mtsEnabled>::expectTheTablesOfTheStatesPlay()
{
    for (const auto& c : loadedTunings)
    {
        SCOPED_TRACE(testing::Message()
                     << (c.tuning != nullptr ? c.tuning : "default tuning") << ", note " << c.note);
        const auto loaded =
            applyState(sine() + (c.tuning != nullptr ? tuningAttributes(c.tuning) : Attributes{}));
        ASSERT_EQ(loaded->getStringAttribute("tuningName"),
                  c.tuning != nullptr ? factoryTuning(c.tuning).getFileNameWithoutExtension() : "Default");
        EXPECT_NEAR(pitchOf(c.note), c.hz, c.hz * 2.0e-4);
    }
}

TEST_F(HostTuningMtsOff, NotesPlayTheTableTheStateCarries)
{
    expectTheTablesOfTheStatesPlay();
}

TEST_F(HostTuningMtsOff, ASavedTuningPlaysAgainAfterAnotherStateWasLoaded)
{
    const auto saved = applyState(sine() + tuningAttributes("Equal 12 at 432 Hz.tun"));
    applyState(sine());
    ASSERT_NEAR(pitchOf(69), 440.0, 0.1);
    loadState(*saved);
    EXPECT_NEAR(pitchOf(69), 432.0, 432.0 * 2.0e-4);
}

// No master library here: "EnableMTS" on changes nothing.
TEST_F(HostTuningMtsOn, WithoutAMasterNotesPlayTheTableTheStateCarries)
{
    expectTheTablesOfTheStatesPlay();
}

TEST_F(HostTuningMtsOn, TheStateKeepsTheTableOrFallsBackToTheDefault)
{
    using Edit = std::function<void(juce::XmlElement&)>;
    struct Case
    {
        const char* what;
        Edit edit;
        const char* name;               // the tuning name that results
        std::map<int, double> expected; // table values that result, when the name is not "Default"
    };
    const auto set = [](int note, const char* value) -> Edit
    {
        return [=](juce::XmlElement& x)
        {
            x.setAttribute("tuningVal" + juce::String(note), value);
        };
    };
    const auto table = readExactTuning(factoryTuning("Just 5-limit on C.tun"));
    const Case cases[] = {
        {"kept whole", [](juce::XmlElement&) {}, "Just 5-limit on C", {{64, 330.0}}},
        {"a missing value", [](juce::XmlElement& x) { x.removeAttribute("tuningVal5"); }, "Default", {}},
        {"a value that is not a number", set(64, "nan"), "Default", {}},
        {"an infinite value", set(64, "inf"), "Default", {}},
        {"text", set(64, "E4"), "Default", {}},
        {"zero", set(64, "0"), "Default", {}},
        {"a negative value", set(64, "-330"), "Default", {}},
        {"a value below 1 Hz on the keyboard", set(60, "0.5"), "Default", {}},
        {"a value no table holds", set(0, "1e-300"), "Default", {}},
        {"a value far beyond hearing", set(127, "1e30"), "Default", {}},
        {"a value above the table's ceiling is held at it",
         set(127, "25000"),
         "Just 5-limit on C",
         {{127, 17000.0}}},
        {"the default name ignores a table",
         [](juce::XmlElement& x) { x.setAttribute("tuningName", "Default"); },
         "Default",
         {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        applyState({}); // start from the default tuning
        auto xml = std::make_unique<juce::XmlElement>(*initialState);
        for (const auto& [key, value] : tuningAttributes("Just 5-limit on C.tun"))
            xml->setAttribute(key, value);
        c.edit(*xml);
        const auto result = loadState(*xml);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->getStringAttribute("tuningName"), c.name);
        if (juce::String(c.name) == "Default")
        {
            // The default tuning is written by its name alone.
            EXPECT_FALSE(result->hasAttribute("tuningVal0"));
            EXPECT_FALSE(result->hasAttribute("tuningVal64"));
            continue;
        }
        // Every other value comes back as it was loaded, to the six significant digits of JUCE's text
        // form of a double, in which the table is saved.
        for (int n = 0; n < 128; ++n)
        {
            const auto key = "tuningVal" + juce::String(n);
            ASSERT_TRUE(result->hasAttribute(key)) << n;
            const double hz = c.expected.count(n) != 0 ? c.expected.at(n) : table[static_cast<size_t>(n)];
            EXPECT_NEAR(result->getDoubleAttribute(key), hz, hz * 1.0e-5) << n;
        }
    }
}

// A patch whose table cannot be played loads all the same, in equal temperament at 440 Hz: its other
// settings (here a master transposition of an octave) apply.
TEST_F(HostTuningMtsOff, APatchWithAnUnplayableTableLoadsInEqualTemperament)
{
    const Attributes octaveUp{{"Transpose", "0.625"}};
    const auto transposed = applyState(sine() + octaveUp);
    ASSERT_NEAR(transposed->getDoubleAttribute("Transpose"), 0.625, 1.0e-6);
    const double a = pitchOf(69);
    ASSERT_NEAR(a, 880.0, 880.0 * 2.0e-4);

    for (const char* value : {"0", "-440", "1e-300", "0.01", "1e9"})
    {
        SCOPED_TRACE(value);
        Attributes table{{"tuningName", "Broken"}};
        for (int n = 0; n < 128; ++n)
            table.emplace_back("tuningVal" + juce::String(n), value);
        applyState(sine() + tuningAttributes("Equal 12 at 432 Hz.tun"));
        const auto loaded = applyState(sine() + octaveUp + table);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->getStringAttribute("tuningName"), "Default");
        EXPECT_FALSE(loaded->hasAttribute("tuningVal0"));
        EXPECT_NEAR(loaded->getDoubleAttribute("Transpose"), 0.625, 1.0e-6);
        EXPECT_NEAR(pitchOf(69), a, a * 2.0e-4);
    }
}
} // namespace zezi::e2e
