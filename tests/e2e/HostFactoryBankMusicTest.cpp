// Every factory patch as a musician plays it, through the built module on fresh instances: each key from C1
// to C7 and the category chord at velocity 127 keep a decibel of true-peak headroom, a dense part of block
// chords at full velocity stays at or under +1 dBTP and several songs of different kinds below +3, each at
// every one of several seeds of the random sources, nothing after a limiter raises a peak, and the sound is
// on its key unless it says why not, in the time its description names at two tempos, alive to velocity (in
// dense songs too), as wide as promised, clean at a note's start and in a held triad, fading once released
// and as its claims say. The checks and their bounds are BankCheck's, which `zezi-bank check-music` prints
// for a designer.
#include "BankCheck.h"
#include "FactoryPatchList.h"
#include "BankRender.h"
#include "PluginFixture.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <ostream>

namespace zezi::e2e
{
using zezi::bank::BankCheck;
using zezi::bank::BankRender;
using zezi::bank::BankSource;
using zezi::bank::BankVerdict;

namespace
{
using MusicPatch = FactoryPatchFile;

class FactoryPatchMusic : public PluginFixture, public ::testing::WithParamInterface<MusicPatch>
{
protected:
    void SetUp() override
    {
        const auto& patch = GetParam();
        preset = juce::XmlDocument::parse(patch.file);
        ASSERT_NE(preset, nullptr) << patch.name << " does not parse";
        check =
            std::make_unique<BankCheck>(BankSource::readFile(patch.source), *preset,
                                        [this](std::uint32_t seed)
                                        {
                                            EXPECT_TRUE(restartModuleSeeds(seed));
                                            auto host = std::make_unique<zezi::host::PluginHost>(
                                                vst3Module(), BankRender::sampleRate, BankRender::blockSize);
                                            host->loadStateAndSettle(*preset);
                                            return host;
                                        });
    }

    static void expectPasses(const std::vector<BankVerdict>& verdicts)
    {
        for (const auto& v : verdicts)
            EXPECT_TRUE(v.pass) << v.check << ": " << v.figure;
    }

    std::unique_ptr<juce::XmlElement> preset;
    std::unique_ptr<BankCheck> check;
};
} // namespace

TEST_P(FactoryPatchMusic, LetsNothingAfterItsLastLimiterRaiseAPeak)
{
    expectPasses(check->afterTheLimiter());
}

TEST_P(FactoryPatchMusic, KeepsItsHeadroomOnEveryKeyFromC1ToC7AtFullVelocity)
{
    expectPasses(check->keyboard());
}

TEST_P(FactoryPatchMusic, KeepsItsHeadroomInTheChordAtFullVelocityAndInEverySong)
{
    expectPasses(check->headroom());
}

// The loudness band of the same phrase is the FactoryPatch suite's.
TEST_P(FactoryPatchMusic, IsAsWideAsPromisedAndAnswersVelocity)
{
    auto verdicts = check->phrase();
    std::erase_if(verdicts, [](const BankVerdict& v) { return v.check == "loudness"; });
    expectPasses(verdicts);
}

TEST_P(FactoryPatchMusic, HoldsANoteInTuneStartsItCleanAndLetsItFade)
{
    expectPasses(check->notes());
}

TEST_P(FactoryPatchMusic, StartsItsNotesWithoutAStepAndHoldsATriadWithoutCrackle)
{
    expectPasses(check->clicks());
}

TEST_P(FactoryPatchMusic, PlaysItsRhythmWordsAt100And140Bpm)
{
    expectPasses(check->rhythm());
}

TEST_P(FactoryPatchMusic, SoundsAsItsClaimsSay)
{
    expectPasses(check->claims());
}

INSTANTIATE_TEST_SUITE_P(Bank, FactoryPatchMusic, ::testing::ValuesIn(factoryPatchFiles()),
                         [](const ::testing::TestParamInfo<FactoryPatchFile>& info)
                         { return factoryPatchTestName(info.param.name); });

// A patch plays its headroom checks at every seed when it draws anything random, and at one seed when its
// chord comes out the same at two: a sine knock through a comb draws nothing, a supersquare strum its phases.
TEST_F(PluginFixture, BankHeadroomPlaysEverySeedOnlyForAPatchThatDrawsSomethingRandom)
{
    const struct
    {
        const char* patch;
        size_t seeds;
    } cases[] = {{"Wood Knock", 1}, {"Copper Strum", BankCheck::headroomSeeds.size()}};
    const auto files = factoryPatchFiles();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.patch);
        const auto file =
            std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.name == c.patch; });
        ASSERT_NE(file, files.end());
        const auto preset = juce::XmlDocument::parse(file->file);
        ASSERT_NE(preset, nullptr);
        const BankCheck check(BankSource::readFile(file->source), *preset,
                              [&](std::uint32_t seed)
                              {
                                  EXPECT_TRUE(restartModuleSeeds(seed));
                                  auto host = std::make_unique<zezi::host::PluginHost>(
                                      vst3Module(), BankRender::sampleRate, BankRender::blockSize);
                                  host->loadStateAndSettle(*preset);
                                  return host;
                              });
        EXPECT_EQ(check.seedsToPlay().size(), c.seeds);
    }
}

// Each claim the bank's checks know is made by some patch, so that a check that could never run is noticed.
TEST(FactoryBankClaims, EveryKindOfClaimIsMadeSomewhere)
{
    std::map<std::string, int> made;
    for (const auto& patch : factoryPatchFiles())
    {
        const auto c = BankSource::readFile(patch.source).claims;
        for (const auto& [name, flag] : std::initializer_list<std::pair<const char*, bool>>{
                 {"rises", c.rises},
                 {"wide", c.wide},
                 {"sustains", c.sustains},
                 {"wanders", c.wanders},
                 {"evolves", c.evolves},
                 {"opens", c.opens},
                 {"pressure-brightens", c.pressureBrightens},
                 {"pressure-keeps-level", c.pressureKeepsLevel},
                 {"tuned", c.tuned}})
            made[name] += flag ? 1 : 0;
    }
    for (const auto& [name, count] : made)
        EXPECT_GE(count, name == std::string("wide") ? 2 : 1) << name;
}
} // namespace zezi::e2e
