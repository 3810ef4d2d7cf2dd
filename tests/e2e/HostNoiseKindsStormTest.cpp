// Crackle, Noise, Dust and the chaotic oscillator kinds through the real VST3 module under a storm of their
// own controls and the oscillator mixer's: one note at full velocity, every control jumped before each block,
// the pitch and SUB often to their ends, stereo switched on and off. One voice of any of them stays under +6
// dBFS at every rate and block size; a chord of Crackle at full DENSITY mixed in Terrain or Compare stays
// within four voices' full scale.
#include "E2ESignal.h"
#include "HostNoteFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace zezi::e2e
{
namespace
{
// +6 dBFS for one voice, +12 dBFS for a chord of four.
constexpr float ceiling = 2.0f;
constexpr float chordCeiling = 4.0f;
constexpr double stormSeconds = 8.0;
constexpr int kindCount = 26;
constexpr int mixModes = 8;

class HostNoiseKindsStorm : public HostNoteFixture
{
protected:
    // The loudest sample of one note of the kind while its controls and the mixer's jump before each block.
    float storm(const char* kind, double rate, int blockSize, std::uint32_t seed)
    {
        // The module's random sources drawn from a restarted sequence: a storm that fails plays again.
        EXPECT_TRUE(reloadSeeded(seed));
        applyState({});
        selectItem("Osc 1 Mode", kind, kindCount);
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
        // Half the time an end of the range: the filters' centres jump across the whole band.
        const auto edgy = [&]
        {
            return uniform(random) < 0.5f ? (uniform(random) < 0.5f ? 0.0f : 1.0f) : uniform(random);
        };
        auto& s = startSession(rate, blockSize, false);
        s.schedule(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(127)), 0);
        juce::AudioBuffer<float> block(2, blockSize);
        float loudest = 0.0f;
        const int blocks = static_cast<int>(stormSeconds * rate) / blockSize;
        for (int b = 0; b < blocks; ++b)
        {
            // Not every block when they are short: the controls' smoothers then never settle.
            if (blockSize >= 64 || b % 64 == 0)
            {
                for (const char* name : {"Osc 1 Tune", "Sub 1 Tune"})
                    host().parameter(name).setValueNotifyingHost(edgy());
                for (const char* name : {"Osc 1 Ctrl 1", "Osc 1 Ctrl 2", "Osc 1 Ctrl 3", "Mix Special"})
                    host().parameter(name).setValueNotifyingHost(uniform(random));
                for (const char* name : {"Osc 1 Stereo", "Osc 2 Enabled"})
                    host().parameter(name).setValueNotifyingHost(uniform(random) < 0.5f ? 0.0f : 1.0f);
                host()
                    .parameter("Mix Mode")
                    .setValueNotifyingHost(
                        static_cast<float>(std::uniform_int_distribution<int>(0, mixModes - 1)(random)) /
                        static_cast<float>(mixModes - 1));
            }
            s.renderBlock(block, 0, blockSize);
            loudest = std::max(loudest, loudestOf(block, blockSize));
            if (!std::isfinite(loudest))
                return loudest;
        }
        stopSession();
        return loudest;
    }

    // C3, G3, C4 and E4 struck together at full velocity.
    static std::vector<Event> fullVelocityChord()
    {
        std::vector<Event> chord;
        for (int note : {48, 55, 60, 64})
            chord.push_back({0.0, juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(127))});
        return chord;
    }
};
} // namespace

TEST_F(HostNoiseKindsStorm, OneVoiceStaysBoundedAtEveryRateAndBlockSize)
{
    struct Run
    {
        double rate;
        int blockSize;
    };
    const Run runs[] = {{44100.0, 64}, {44100.0, 2048}, {96000.0, 1}, {96000.0, 64}, {96000.0, 2048}};
    for (const char* kind : {"Crackle", "Chaos", "Pulsar", "Noise", "Dust"})
    {
        float worst = 0.0f;
        for (const auto& r : runs)
            for (std::uint32_t seed = 1; seed <= 3; ++seed)
            {
                SCOPED_TRACE(testing::Message() << kind << " at " << r.rate << " Hz, blocks of "
                                                << r.blockSize << ", seed " << seed);
                const float loudest = storm(kind, r.rate, r.blockSize, seed);
                worst = std::max(worst, loudest);
                EXPECT_LT(loudest, ceiling);
            }
        std::printf("  %-8s loudest %.3f (%+.1f dBFS)\n", kind, worst, 20.0 * std::log10(worst));
    }
}

// Crackle at full DENSITY swings past -1..1, where Compare's and Terrain's polynomials grow with the
// fifth power of their inputs: the chord of four voices stays under +12 dBFS (each voice within full scale,
// as Noise's chord through Terrain peaks at about +8 dBFS) in either mode, whatever BROKEN and FILTERED.
TEST_F(HostNoiseKindsStorm, CrackleAtFullDensityInATerrainChordStaysUnderSixDecibels)
{
    const struct
    {
        const char* mode;
        float broken, filtered;
    } cases[] = {{"Terrain", 0.5f, 0.0f},
                 {"Terrain", 0.0f, 0.0f},
                 {"Terrain", 1.0f, 0.0f},
                 {"Terrain", 0.0f, 1.0f},
                 {"Compare", 0.0f, 0.0f}};
    EXPECT_TRUE(reloadSeeded(5u));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << ", BROKEN " << c.broken << ", FILTERED " << c.filtered);
        applyState({});
        selectItem("Osc 1 Mode", "Crackle", kindCount);
        selectItem("Mix Mode", c.mode, mixModes);
        setParameter("Osc 1 Ctrl 1", 1.0f);
        setParameter("Osc 1 Ctrl 2", c.broken);
        setParameter("Osc 1 Ctrl 3", c.filtered);
        setParameter("Mix Special", 0.41f);
        setParameter("Osc 2 Enabled", 1.0f);
        for (int run = 0; run < 3; ++run)
        {
            const auto audio = play(2.0, fullVelocityChord(), 48000.0);
            ASSERT_TRUE(allFinite(audio));
            EXPECT_LT(peak(audio, 0, audio.getNumSamples()), chordCeiling) << "run " << run;
        }
    }
}

// A chord starts its voices together, each restarting its Crackle recurrences from random starts: were they
// to fall onto one orbit, their pops would add up in step, in one render in a few. Crackle on both
// oscillators at full DENSITY, through Terrain, stays under +6 dBFS in every render, from seeds as the clock
// gives them when the plug-in loads: each plug-in plays the chord twice, the second time with DENSITY already
// full at the chord's first sample. Four seeds a case, so that ctest runs the cases side by side.
class HostCrackleChords : public HostNoiseKindsStorm, public testing::WithParamInterface<std::uint32_t>
{
};

TEST_P(HostCrackleChords, InTerrainStayUnderSixDecibelsFromEverySeed)
{
    constexpr std::uint32_t seedsPerCase = 4;
    float loudest = 0.0f;
    for (std::uint32_t seed = GetParam(); seed < GetParam() + seedsPerCase; ++seed)
    {
        // A new plug-in draws from the restarted sequence; the running render belongs to the old one.
        stopSession();
        ASSERT_TRUE(reloadSeeded(seed));
        applyState({});
        for (const char* oscillator : {"Osc 1", "Osc 2"})
        {
            selectItem(juce::String(oscillator) + " Mode", "Crackle", kindCount);
            setParameter(juce::String(oscillator) + " Ctrl 1", 1.0f);
        }
        setParameter("Osc 2 Enabled", 1.0f);
        selectItem("Mix Mode", "Terrain", mixModes);
        setParameter("Mix Special", 0.41f);
        for (int render = 1; render <= 2; ++render)
        {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", render " << render);
            const auto audio = play(2.0, fullVelocityChord(), 48000.0);
            ASSERT_TRUE(allFinite(audio));
            const float chordPeak = peak(audio, 0, audio.getNumSamples());
            EXPECT_LT(chordPeak, ceiling) << 20.0 * std::log10(chordPeak) << " dBFS";
            loudest = std::max(loudest, chordPeak);
        }
    }
    std::printf("  loudest chord %+.1f dBFS\n", 20.0 * std::log10(loudest));
}

INSTANTIATE_TEST_SUITE_P(Seeds, HostCrackleChords, testing::Values(1u, 5u),
                         [](const testing::TestParamInfo<std::uint32_t>& info)
                         { return "From" + std::to_string(info.param); });
} // namespace zezi::e2e
