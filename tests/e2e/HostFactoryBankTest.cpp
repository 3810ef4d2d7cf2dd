// The factory bank through the built module, as a musician meets it: every patch loads and reads back as
// it was saved, plays its category's phrase audibly, under the peak ceiling and within its loudness band,
// and falls silent after the last note-off; no two patches of a category sound nearly alike, and the MPE
// patches answer pressure and slide.
#include "BankBuilder.h"
#include "BankMeasure.h"
#include "BankRender.h"
#include "PluginFixture.h"

#include <cctype>
#include <map>
#include <ostream>

namespace zezi::e2e
{
using zezi::bank::BankBuilder;
using zezi::bank::BankPhrase;
using zezi::bank::BankRender;
using zezi::bank::BankSource;
namespace measure = zezi::bank::BankMeasure;

namespace
{
// The spectral distance (BankMeasure::distance) between two renders of one patch stays below 2 (random unison
// phases, noise and random modulators: 0 to 1.6 measured); the nearest two patches of a category
// lie 3.9 apart (`zezi-bank measure` lists each patch's nearest neighbour).
constexpr double distinctDistance = 3.0;
constexpr double peakCeilingDb = -0.3;
constexpr double audibleDb = -60.0;
constexpr double maxTailSeconds = 30.0;

struct BankPatch
{
    juce::File file, source;
    std::string name;
};

// Failures name the patch.
void PrintTo(const BankPatch& patch, std::ostream* os)
{
    *os << patch.name;
}

std::vector<BankPatch> bankPatches()
{
    std::vector<BankPatch> patches;
    const juce::File bank(ZEZI_BANK_DIR), sources(ZEZI_BANK_SOURCES_DIR);
    auto files = bank.getChildFile("ZEZI/Presets").findChildFiles(juce::File::findFiles, true, "*.qmp");
    files.sort();
    for (const auto& f : files)
        patches.push_back(
            {f, sources.getChildFile("patches").getChildFile(f.getFileNameWithoutExtension() + ".txt"),
             f.getFileNameWithoutExtension().toStdString()});
    return patches;
}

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
    EXPECT_EQ(meta->getStringAttribute("tag"), source.category);
    EXPECT_TRUE(zezi::bank::bankCategories().contains(meta->getStringAttribute("tag")));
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

    const auto render = BankRender::play(host(), BankPhrase::forCategory(source.category, false),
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
        EXPECT_GE(render.tailSeconds, 0.0)
            << "still sounding " << maxTailSeconds << " s after the last note-off";
}

INSTANTIATE_TEST_SUITE_P(Bank, FactoryPatch, ::testing::ValuesIn(bankPatches()),
                         [](const ::testing::TestParamInfo<BankPatch>& info)
                         {
                             std::string name;
                             for (const char c : info.param.name)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

TEST_F(FactoryBank, HoldsEveryCategoryAndNoTwoPatchesOfOneSoundAlike)
{
    std::map<juce::String, std::vector<std::pair<std::string, measure::Fingerprint>>> byCategory;
    for (const auto& patch : bankPatches())
    {
        const auto source = sourceOf(patch);
        if (loadPatch(patch) == nullptr)
            continue;
        const auto render = BankRender::play(host(), BankPhrase::forCategory(source.category, false), 0.0);
        byCategory[source.category].emplace_back(patch.name,
                                                 measure::fingerprint(render.audio, BankRender::sampleRate));
        // The next patch starts from silence.
        BankRender::play(host(), BankPhrase{}, maxTailSeconds);
    }
    for (const auto& category : zezi::bank::bankCategories())
        EXPECT_GE(byCategory[category].size(), 6u) << category;
    for (const auto& [category, prints] : byCategory)
        for (size_t a = 0; a < prints.size(); ++a)
            for (size_t b = a + 1; b < prints.size(); ++b)
                EXPECT_GT(measure::distance(prints[a].second, prints[b].second), distinctDistance)
                    << prints[a].first << " and " << prints[b].first << " sound nearly alike";
}

TEST_F(FactoryBank, MpePatchesAnswerPressureAndSlide)
{
    int mpePatches = 0;
    for (const auto& patch : bankPatches())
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
} // namespace zezi::e2e
