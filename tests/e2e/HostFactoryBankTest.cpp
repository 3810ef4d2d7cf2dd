// The factory bank through the built module, as a musician meets it: every patch loads and reads back as
// it was saved, plays its category's phrase audibly, under the peak ceiling and within its loudness band,
// and falls silent after the last note-off; it keeps its headroom in a full chord and stays below full
// scale when a whole song plays through it; no two patches sound nearly alike, and the MPE patches answer
// pressure and slide. The demo command plays presets in turn into one file. What a musician hears beyond
// that (and what the descriptions claim) is HostFactoryBankMusicTest's.
#include "BankBuilder.h"
#include "BankCheck.h"
#include "FactoryPatchList.h"
#include "BankMeasure.h"
#include "BankRender.h"
#include "E2EWav.h"
#include "HostProcess.h"
#include "PluginFixture.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <ostream>

namespace zezi::e2e
{
using zezi::bank::BankBuilder;
using zezi::bank::BankCheck;
using zezi::bank::BankPhrase;
using zezi::bank::BankRender;
using zezi::bank::BankSource;
namespace measure = zezi::bank::BankMeasure;

namespace
{
// The spectral distance (BankMeasure::distance) between two renders of one patch stays below 2 (random unison
// phases, noise and random modulators: 0 to 1.6 measured): a patch that answers pressure and slide changes
// by more than two patches of a category may differ (BankCheck's bounds).
constexpr double distinctDistance = BankCheck::sameCategoryDistance;
constexpr double peakCeilingDb = -0.3;
// The most a patch is played with at once (a five-note chord, or root and fifth for bass, lead and
// percussion, at velocity 100) keeps a decibel below full scale. A whole song sent into one patch asks far
// more than any part would: every note a voice, notes struck together summing in phase, keys from the
// lowest to the highest and velocities to 127. It may pass full scale, but by no more than a fader's first
// 6 dB bring back: beyond that a patch's level runs away with density or across the keyboard.
constexpr double chordCeilingDb = -1.0;
constexpr double songCeilingDb = 6.0;
constexpr double audibleDb = -60.0;
constexpr double maxTailSeconds = 30.0;
// The fresh instances draw their random sources from this seed, so a patch's noise and chaos measure
// the same on every run.
constexpr std::uint32_t patchSeed = 5;

using BankPatch = FactoryPatchFile;

std::unique_ptr<juce::XmlElement> withoutMeta(const juce::XmlElement& preset)
{
    auto copy = std::make_unique<juce::XmlElement>(preset);
    copy->deleteAllChildElementsWithTagName("meta");
    return copy;
}

class FactoryBank : public PluginFixture
{
protected:
    static BankSource sourceOf(const BankPatch& patch) { return BankSource::readFile(patch.source); }

    // Loads the preset file, checks that it loads as it was saved, and returns the file's element.
    std::unique_ptr<juce::XmlElement> loadPatch(const BankPatch& patch)
    {
        auto preset = juce::XmlDocument::parse(patch.file);
        if (preset == nullptr)
            ADD_FAILURE() << patch.name << " does not parse";
        else
            loadState(*preset);
        return preset;
    }
};

class FactoryPatch : public FactoryBank, public ::testing::WithParamInterface<BankPatch>
{
};
} // namespace

TEST_P(FactoryPatch, LoadsReadsBackPlaysWithinItsBandsAndEnds)
{
    const auto& patch = GetParam();
    const auto source = sourceOf(patch);
    auto preset = juce::XmlDocument::parse(patch.file);
    ASSERT_NE(preset, nullptr);

    const auto* meta = preset->getChildByName("meta");
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->getStringAttribute("artist"), "Rerazozed");
    EXPECT_EQ(meta->getStringAttribute("bank"), "Factory");
    EXPECT_EQ(meta->getStringAttribute("tag"), source.type);
    EXPECT_EQ(patch.file.getParentDirectory().getFileName(), BankBuilder::categoryFolder(source.category));
    EXPECT_TRUE(meta->getStringAttribute("character").isNotEmpty());
    EXPECT_TRUE(meta->getStringAttribute("description").isNotEmpty());

    // What the plug-in holds after loading the file is the file (less what only a host's copy carries),
    // and loading that again changes nothing.
    auto loaded = loadState(*preset);
    EXPECT_EQ(loaded->getStringAttribute("presetName"), juce::String(patch.name));
    auto presetForm = std::make_unique<juce::XmlElement>(*loaded);
    BankBuilder::toPresetForm(*presetForm);
    EXPECT_EQ(BankBuilder::documentText(*presetForm), BankBuilder::documentText(*withoutMeta(*preset)))
        << patch.name << " does not load as it was saved";
    const auto again = loadState(*loaded);
    EXPECT_EQ(BankBuilder::documentText(*again), BankBuilder::documentText(*loaded))
        << patch.name << " does not read back unchanged";

    // Played on a fresh instance, as the chord and the song below are: what earlier tests played stays in
    // effects that follow the programme's level.
    ASSERT_TRUE(restartModuleSeeds(patchSeed));
    zezi::host::PluginHost fresh(vst3Module());
    fresh.loadStateAndSettle(*preset);
    const auto render = BankRender::play(fresh, BankPhrase::forCategory(source.category, false),
                                         source.isDrone() ? 0.0 : maxTailSeconds);
    ASSERT_TRUE(measure::allFinite(render.audio));
    const auto& audio = render.audio;
    EXPECT_GT(measure::toDb(measure::samplePeak(audio, 0, audio.getNumSamples())), audibleDb) << "silent";
    const double peak = measure::oversampledPeakDb(audio);
    EXPECT_LE(peak, peakCeilingDb) << "peak " << peak << " dBFS";
    const double loudness = measure::integratedLoudness(audio, BankRender::sampleRate);
    EXPECT_GE(loudness, source.loudnessLow) << "loudness " << loudness << " LUFS";
    EXPECT_LE(loudness, source.loudnessHigh) << "loudness " << loudness << " LUFS";
    if (!source.isDrone())
    {
        EXPECT_GE(render.tailSeconds, 0.0)
            << "still sounding " << maxTailSeconds << " s after the last note-off";
    }
}

TEST_P(FactoryPatch, KeepsItsHeadroomInAFullChordAndInASong)
{
    const auto& patch = GetParam();
    const auto source = sourceOf(patch);
    // A fresh instance: an effect that follows the programme's level over seconds (the auto compressor)
    // keeps what earlier tests played through a reload of the patch, so the suite's order would decide.
    ASSERT_TRUE(restartModuleSeeds(patchSeed));
    zezi::host::PluginHost fresh(vst3Module());
    const auto preset = juce::XmlDocument::parse(patch.file);
    ASSERT_NE(preset, nullptr);
    fresh.loadStateAndSettle(*preset);
    struct Case
    {
        const char* what;
        BankPhrase phrase;
        double ceilingDb;
    };
    const Case cases[] = {{"chord", BankPhrase::chordFor(source.category), chordCeilingDb},
                          {"song", BankPhrase::song(), songCeilingDb}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Played on until the release has died away, so that the next case starts from silence.
        const auto render = BankRender::play(fresh, c.phrase, source.isDrone() ? 0.0 : maxTailSeconds);
        ASSERT_TRUE(measure::allFinite(render.audio));
        const double peak = measure::oversampledPeakDb(render.audio);
        EXPECT_LE(peak, c.ceilingDb) << "peak " << peak << " dBFS";
    }
}

INSTANTIATE_TEST_SUITE_P(Bank, FactoryPatch, ::testing::ValuesIn(factoryPatchFiles()),
                         [](const ::testing::TestParamInfo<FactoryPatchFile>& info)
                         { return factoryPatchTestName(info.param.name); });

// Within a category on the category's phrase, across categories on the probe phrase every patch plays.
TEST_F(FactoryBank, HoldsEveryCategoryAndNoTwoPatchesOfOneSoundAlike)
{
    std::vector<BankCheck::Print> prints;
    std::map<juce::String, int> perCategory;
    for (const auto& patch : factoryPatchFiles())
    {
        const auto source = sourceOf(patch);
        if (loadPatch(patch) == nullptr)
            continue;
        prints.push_back(BankCheck::print(host(), patch.name, source.category, source.isDrone()));
        ++perCategory[source.category];
        // The next patch starts from silence.
        BankRender::play(host(), BankPhrase{}, maxTailSeconds);
    }
    for (const auto& category : zezi::bank::bankCategories())
        EXPECT_GE(perCategory[category], 6) << category;
    // Two sines falling into a reverb, a tom and a pluck, were heard as one idea.
    const auto heardAsOne = [](const BankCheck::Print& a, const BankCheck::Print& b)
    {
        const auto pair = std::minmax(a.name, b.name);
        return pair.first == juce::String("Pebble Drop") && pair.second == juce::String("Tom Cascade");
    };
    for (size_t a = 0; a < prints.size(); ++a)
        for (size_t b = a + 1; b < prints.size(); ++b)
        {
            const bool sameCategory = prints[a].category == prints[b].category;
            EXPECT_GT(BankCheck::distance(prints[a], prints[b]),
                      heardAsOne(prints[a], prints[b]) ? BankCheck::heardAsOneIdeaDistance
                      : sameCategory                   ? BankCheck::sameCategoryDistance
                                                       : BankCheck::crossCategoryDistance)
                << prints[a].name << " and " << prints[b].name << " sound nearly alike"
                << (sameCategory ? "" : " (across categories, on the probe phrase)");
        }
}

TEST_F(FactoryBank, MpePatchesAnswerPressureAndSlide)
{
    int mpePatches = 0;
    for (const auto& patch : factoryPatchFiles())
    {
        const auto source = sourceOf(patch);
        if (!source.mpe || loadPatch(patch) == nullptr)
            continue;
        ++mpePatches;
        // The same notes, each on a channel of its own, once still and once pressed and slid.
        auto still = BankPhrase::forCategory(source.category, true);
        juce::MidiMessageSequence notesOnly;
        for (const auto* e : still.events)
            if (e->message.isNoteOnOrOff())
                notesOnly.addEvent(e->message);
        still.events = notesOnly;
        const auto plain = BankRender::play(host(), still, maxTailSeconds);
        const auto expressive =
            BankRender::play(host(), BankPhrase::forCategory(source.category, true), maxTailSeconds);
        const double change =
            measure::distance(measure::fingerprint(plain.audio, BankRender::sampleRate),
                              measure::fingerprint(expressive.audio, BankRender::sampleRate));
        EXPECT_GT(change, distinctDistance) << patch.name << " hardly answers pressure and slide";
    }
    EXPECT_GE(mpePatches, 2);
}

class BankDemo : public ::testing::Test
{
protected:
    static std::string bankPreset(const char* path)
    {
        return juce::File(ZEZI_BANK_DIR)
            .getChildFile("ZEZI/Presets")
            .getChildFile(path)
            .getFullPathName()
            .toStdString();
    }

    static HostProcess::Result demo(const juce::File& out, std::vector<std::string> args)
    {
        out.deleteFile();
        args.insert(args.begin(), {ZEZI_BANK_TOOL_PATH, "demo", out.getFullPathName().toStdString(),
                                   "--module", PluginFixture::vst3Module().getFullPathName().toStdString()});
        return HostProcess::runCommand(args, 300);
    }
};

// Each preset's part is audible and ends without a click (its release died away, or was faded out when it
// rang past --tail); silence follows each part, so the file ends in silence.
TEST_F(BankDemo, PlaysEachPresetInTurnIntoOnePlainFileEndingInSilence)
{
    struct Case
    {
        std::vector<std::string> args;
        std::vector<std::string> presets;
        bool faded;
    };
    const Case cases[] = {{{bankPreset("Bass/Tar Pit.qmp"), bankPreset("Pad/Velvet Hangar.qmp")},
                           {"Tar Pit", "Velvet Hangar"},
                           false},
                          {{"--tail", "0.5", bankPreset("Pad/Velvet Hangar.qmp")}, {"Velvet Hangar"}, true}};
    const auto silent = zezi::host::RenderSession::silenceLevel;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.presets.front() + (c.faded ? ", faded" : ""));
        const auto out = PluginFixture::tempFile("demo.wav");
        const auto run = demo(out, c.args);
        ASSERT_FALSE(run.crashed) << run.err;
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err.find("faded out") != std::string::npos, c.faded) << run.err;

        EXPECT_EQ(chunkNames(out), (std::vector<std::string>{"fmt ", "data"}));
        const auto wav = readWav(out);
        EXPECT_EQ(wav.bits, 24u);
        EXPECT_FALSE(wav.isFloat);
        EXPECT_EQ(wav.channels, 2);
        ASSERT_EQ(wav.sampleRate, BankRender::sampleRate);
        const auto rate = static_cast<int>(wav.sampleRate);
        const auto length = static_cast<int>(wav.length);

        // The report's parts, in the order given, tile the file: each part and the silence after it.
        std::vector<std::string> names;
        std::vector<std::pair<int, int>> parts;
        juce::StringArray lines;
        lines.addLines(juce::String(run.out));
        for (const auto& line : lines)
            if (const auto part = juce::JSON::parse(line); part.hasProperty("preset"))
            {
                names.push_back(part["preset"].toString().toStdString());
                const auto start = static_cast<int>(std::lround(static_cast<double>(part["start"]) * rate));
                const auto seconds = static_cast<double>(part["seconds"]);
                parts.emplace_back(start, start + static_cast<int>(std::lround(seconds * rate)));
            }
        ASSERT_EQ(names, c.presets) << run.out;
        EXPECT_EQ(parts.front().first, 0);
        for (size_t i = 0; i < parts.size(); ++i)
        {
            const auto [start, end] = parts[i];
            const auto next = i + 1 < parts.size() ? parts[i + 1].first : length;
            ASSERT_LT(start, end);
            ASSERT_GE(next - end, rate / 10) << "no silence after part " << i;
            const auto peak = [&](int from, int num)
            {
                return measure::samplePeak(wav.audio, from, num);
            };
            const auto partPeak = peak(start, end - start);
            EXPECT_GT(measure::toDb(partPeak), audibleDb) << "part " << i << " is silent";
            EXPECT_LT(partPeak, 0.99f) << "part " << i << " clips";
            EXPECT_LT(peak(end - rate / 100, rate / 100), partPeak * 0.01f)
                << "part " << i << " ends in a click";
            EXPECT_LT(peak(end, next - end), silent) << "the silence after part " << i;
        }
        EXPECT_LT(measure::samplePeak(wav.audio, length - rate / 10, rate / 10), silent)
            << "the file does not end in silence";
    }
}

TEST_F(BankDemo, BadInputFailsAndWritesNothing)
{
    struct Case
    {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // Outside the bank's category folders a preset has no phrase of its own.
    const auto stray = PluginFixture::tempFile("stray.qmp");
    ASSERT_TRUE(juce::File(bankPreset("Bass/Tar Pit.qmp")).copyFileTo(stray));
    const Case cases[] = {
        {{}, 2, "at least one preset"},
        {{stray.getFullPathName().toStdString()}, 1, "lies in no category folder"},
        {{bankPreset("Bass/Tar Pit.qmp"), bankPreset("Bass/Missing.qmp")}, 1, "cannot read the preset"},
        {{"--tail", "0", bankPreset("Bass/Tar Pit.qmp")}, 2, "--tail takes seconds"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        const auto out = PluginFixture::tempFile("demo.wav");
        const auto run = demo(out, c.args);
        ASSERT_FALSE(run.crashed) << run.err;
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(out.exists());
    }
    stray.deleteFile();
}
} // namespace zezi::e2e
