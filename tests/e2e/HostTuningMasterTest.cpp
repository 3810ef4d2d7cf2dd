// Tunings and an MTS-ESP master through the real VST3 module, with the options a new installation has
// ("EnableMTS" on): the factory patches play the tunings they carry while no master runs, a master that
// connects retunes and filters the notes that start after it, and when it leaves the loaded tuning plays
// again. A stand-in master library takes the place of the system's.
#include "BankSource.h"
#include "E2ESignal.h"
#include "HostNoteFixture.h"
#include "ModuleTuningMaster.h"

#include <gtest/gtest.h>

namespace zezi::e2e
{
namespace
{
constexpr double rate = 48000.0;

juce::File factoryTunings()
{
    return juce::File(ZEZI_TEST_DATA_DIR)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile("plugin/resources/tunings");
}

juce::File factoryPreset(const juce::String& name)
{
    const auto found = juce::File(ZEZI_BANK_DIR)
                           .getChildFile("ZEZI/Presets")
                           .findChildFiles(juce::File::findFiles, true, name + ".qmp");
    return found.isEmpty() ? juce::File() : found.getFirst();
}

class HostTuningMaster : public HostNoteFixture
{
public:
    static void SetUpTestSuite()
    {
        optionsFile().deleteFile(); // the options of a new installation
        ModuleTuningMaster::install();
        HostNoteFixture::SetUpTestSuite();
    }

    static void TearDownTestSuite()
    {
        HostNoteFixture::TearDownTestSuite();
        ModuleTuningMaster::remove();
        optionsFile().deleteFile();
    }

protected:
    void SetUp() override
    {
        master().reset();
        HostNoteFixture::SetUp();
    }

    static FakeMtsMaster& master() { return ModuleTuningMaster::get(); }

    // The pitch of a held sine, measured over its sustain.
    double pitchOf(int note, int channel = 1)
    {
        const auto audio = play(1.0, {{0.0, on(channel, note)}}, rate);
        return signal::zeroCrossingFrequency(signal::slice(audio, 0, rate, 0.4, 1.0), rate);
    }

    // Where the partial of a held patch note near `near` lies: the power-weighted mean frequency within 3 %
    // of it, so that a vibrato's sidebands, on both sides of the pitch, weigh evenly. The patches' partials
    // need not make a periodic wave. A note played at another pitch pulls the mean towards the window's edge.
    double partialNear(int note, double near)
    {
        const auto audio = play(1.6, {{0.0, on(1, note)}}, rate);
        auto x = signal::slice(audio, 0, rate, 0.6, 1.6);
        for (size_t n = 0; n < x.size(); ++n) // Hann window: far partials leak less
            x[n] *= static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * n / (x.size() - 1)));
        double sum = 0.0, weight = 0.0;
        for (double f = near * 0.97; f <= near * 1.03; f += 0.05)
        {
            const double level = signal::amplitudeAt(x, f, rate);
            sum += f * level * level;
            weight += level * level;
        }
        return weight > 0.0 ? sum / weight : 0.0;
    }

    // The frequency, to 1 Hz, of the loudest partial of a held note between `low` and `high`.
    double loudestPartial(int note, double low, double high)
    {
        const auto audio = play(1.6, {{0.0, on(1, note)}}, rate);
        const auto x = signal::slice(audio, 0, rate, 0.6, 1.6);
        double best = 0.0, bestLevel = -1.0;
        for (double f = low; f <= high; f += 1.0)
            if (const double level = signal::amplitudeAt(x, f, rate); level > bestLevel)
                best = f, bestLevel = level;
        return best;
    }

    float loudestOf(int note)
    {
        const auto audio = play(0.5, {{0.0, on(1, note)}}, rate);
        return peak(audio, 0, audio.getNumSamples());
    }
};
} // namespace

// The menu lists only .tun files: a tuning a factory patch carries ships as a .tun under its name, so the
// menu offers it again.
TEST(FactoryTunings, EveryTuningOfAFactoryPatchShipsAsATunFile)
{
    int withTuning = 0;
    for (const auto& file : juce::File(ZEZI_BANK_SOURCES_DIR)
                                .getChildFile("patches")
                                .findChildFiles(juce::File::findFiles, false, "*.txt"))
    {
        const auto source = zezi::bank::BankSource::readFile(file);
        if (source.tuningFile.isEmpty())
            continue;
        ++withTuning;
        const auto name =
            juce::File::createFileWithoutCheckingPath(source.tuningFile).getFileNameWithoutExtension();
        EXPECT_TRUE(factoryTunings().getChildFile(name + ".tun").existsAsFile())
            << source.name << " plays " << source.tuningFile;
    }
    EXPECT_GT(withTuning, 0);
}

// "Tidal Organ" carries 19 equal steps from middle C: it sounds in them as loaded from its preset file, and
// follows a master once one runs. (The sine suites play the other factory tunings' tables.)
TEST_F(HostTuningMaster, FactoryPatchesPlayTheirTuningsUntilAMasterRuns)
{
    const struct
    {
        const char* patch;
        const char* tuning;
        int note;
        double hz;
    } cases[] = {
        {"Tidal Organ", "Equal 19", 64, 261.6255653 * std::exp2(4.0 / 19.0)}, // 302.7 Hz, not 329.6
    };
    ModuleTuningMaster::offerEqualTemperament(446.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.patch);
        const auto file = factoryPreset(c.patch);
        ASSERT_TRUE(file.existsAsFile());
        const auto preset = juce::parseXML(file);
        ASSERT_NE(preset, nullptr);
        EXPECT_EQ(loadState(*preset)->getStringAttribute("tuningName"), c.tuning);

        master().setRunning(false);
        EXPECT_NEAR(partialNear(c.note, c.hz), c.hz, 1.0);
        master().setRunning(true);
        const double masterHz = 446.0 * std::exp2((c.note - 69) / 12.0);
        EXPECT_NEAR(partialNear(c.note, masterHz), masterHz, 1.0);
    }
}

// "Glass Harp" carries A at 432 Hz. Its partials are inharmonic, so its A3 is measured against the same
// patch in the default tuning: every partial lies lower by 432/440 when the tuning plays.
TEST_F(HostTuningMaster, TheGlassHarpPlaysItsAAt432Hz)
{
    const auto file = factoryPreset("Glass Harp");
    ASSERT_TRUE(file.existsAsFile());
    const auto shipped = juce::parseXML(file);
    ASSERT_NE(shipped, nullptr);
    auto standard = std::make_unique<juce::XmlElement>(*shipped);
    standard->setAttribute("tuningName", "Default");
    constexpr int a3 = 57;

    EXPECT_EQ(loadState(*standard)->getStringAttribute("tuningName"), "Default");
    const double loudest = loudestPartial(a3, 150.0, 2000.0);
    const double inStandard = partialNear(a3, loudest);
    EXPECT_EQ(loadState(*shipped)->getStringAttribute("tuningName"), "Equal 12 at 432 Hz");
    const double asShipped = partialNear(a3, inStandard * 432.0 / 440.0);
    ASSERT_GT(inStandard, 0.0);
    EXPECT_NEAR(440.0 * asShipped / inStandard, 432.0, 0.5)
        << "shipped " << asShipped << " Hz, in standard tuning " << inStandard << " Hz";

    ModuleTuningMaster::offerEqualTemperament(440.0); // a running master retunes it
    master().setRunning(true);
    EXPECT_NEAR(partialNear(a3, inStandard), inStandard, 0.2);
}

// A sine in the 432 Hz tuning: a master that connects or leaves while a note sounds changes nothing for it;
// the notes after it take the new source, and the master filters notes only while it runs.
TEST_F(HostTuningMaster, NotesTakeTheMasterOnlyWhileItRunsFromTheirStart)
{
    Attributes state = sine();
    state.emplace_back("tuningName", "Equal 12 at 432 Hz");
    for (int n = 0; n < 128; ++n)
        state.emplace_back("tuningVal" + juce::String(n),
                           juce::String(432.0 * std::exp2((n - 69) / 12.0), 9));
    applyState(state);
    ModuleTuningMaster::offerEqualTemperament(446.0);
    master().setFiltered(0, 60, true); // MIDI channel 1

    const auto heldAcrossTheSwitch = [&](bool runningAfter)
    {
        auto& s = startSession(rate, 480);
        s.schedule(on(1, 69), 0);
        const auto before = renderBlocks(100); // 1 s
        master().setRunning(runningAfter);
        const auto after = renderBlocks(100);
        s.releaseHeldNotes();
        renderBlocks(static_cast<int>(tailSeconds * rate / 480) + 1);
        return std::pair{signal::zeroCrossingFrequency(signal::slice(before, 0, rate, 0.4, 1.0), rate),
                         signal::zeroCrossingFrequency(signal::slice(after, 0, rate, 0.0, 1.0), rate)};
    };

    EXPECT_NEAR(pitchOf(69), 432.0, 0.1) << "the library is there, no master runs";
    EXPECT_GT(loudestOf(60), 0.01f) << "nothing filters without a master";

    const auto [beforeConnect, afterConnect] = heldAcrossTheSwitch(true);
    EXPECT_NEAR(beforeConnect, 432.0, 0.1);
    EXPECT_NEAR(afterConnect, 432.0, 0.1) << "a sounding note keeps its pitch";
    EXPECT_NEAR(pitchOf(69), 446.0, 0.1) << "the next note takes the master's";
    EXPECT_NEAR(pitchOf(69, 5), 446.0, 0.1) << "on another channel";
    EXPECT_LT(loudestOf(60), 1.0e-4f) << "the master filters note 60";

    const auto [beforeLeave, afterLeave] = heldAcrossTheSwitch(false);
    EXPECT_NEAR(beforeLeave, 446.0, 0.1);
    EXPECT_NEAR(afterLeave, 446.0, 0.1) << "a sounding note keeps its pitch";
    EXPECT_NEAR(pitchOf(69), 432.0, 0.1) << "the loaded tuning plays again";
    EXPECT_GT(loudestOf(60), 0.01f) << "and nothing is filtered";
}
} // namespace zezi::e2e
