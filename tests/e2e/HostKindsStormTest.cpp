// Every oscillator kind through the real VST3 module, both oscillators pinned to it, under a storm of the
// oscillator, unison, mixer and filter controls: one note at full velocity, every control jumped before
// each block (every 64 samples for one-sample blocks), the resonance over its whole range and the filter's
// drive on and off. A switch the engine makes, of the mixer's mode above all, must be no step that the
// filter rings up, and a partial on the cutoff at full resonance rings no higher than the filters'
// saturation holds it: one voice stays at or under +12 dBFS at 44.1 and 96 kHz, in blocks of 1, 64 and
// 2048 samples, and a chord of four at or under +18 dBFS.
#include "FactoryPatchList.h"
#include "HostNoteFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace zezi::e2e
{
namespace
{
constexpr float ceiling = 3.9810717f;      // +12 dBFS
constexpr float chordCeiling = 7.9432821f; // +18 dBFS
// A step the filter rings up shows only when a switch meets the wrong moment of the signal: at one second a
// mixer that switched its mode at once still stayed under the bound. One-sample blocks cost the most per
// sample and jump as often as blocks of 64 do, so they storm for half as long, and so does the chord.
constexpr double stormSeconds = 3.0;
constexpr double shortStormSeconds = 1.5;
constexpr int kindCount = 26;

const char* const kinds[kindCount] = {
    "The Forms",     "Ringo",       "Wavefold",        "Harmonic",    "2-Op Feedback", "3-Op Split",
    "4-Op Parallel", "Supersine",   "Supersaw",        "Supersquare", "Smokestack",    "Superliminal",
    "VOSIM",         "Pulsar",      "SumSyn",          "Subliminal",  "Circuit Bent",  "XOR Squares",
    "Chaos",         "Simple Sine", "Simple Triangle", "Simple Saw",  "Simple Square", "Noise",
    "Dust",          "Crackle"};

// How a control jumps: half the time to an end of its range, else anywhere (edgy); anywhere (uniform);
// on or off (toggle); or to one of its items.
enum class Draw
{
    edgy,
    uniform,
    toggle,
    items
};

struct Control
{
    const char* name;
    Draw draw;
    int items = 0;
};

const Control storming[] = {
    {"Osc 1 Tune", Draw::edgy},           {"Sub 1 Tune", Draw::edgy},
    {"Osc 1 Ctrl 1", Draw::uniform},      {"Osc 1 Ctrl 2", Draw::uniform},
    {"Osc 1 Ctrl 3", Draw::uniform},      {"Osc 1 Stereo", Draw::toggle},
    {"Osc 2 Tune", Draw::edgy},           {"Sub 2 Tune", Draw::edgy},
    {"Osc 2 Ctrl 1", Draw::uniform},      {"Osc 2 Ctrl 2", Draw::uniform},
    {"Osc 2 Ctrl 3", Draw::uniform},      {"Osc 2 Stereo", Draw::toggle},
    {"Osc 1 Uni Voices", Draw::items, 8}, {"Osc 1 Uni Tune", Draw::edgy},
    {"Osc 1 Uni Sub", Draw::edgy},        {"Osc 1 Uni Ctrl 1", Draw::edgy},
    {"Osc 1 Uni Ctrl 2", Draw::edgy},     {"Osc 1 Uni Ctrl 3", Draw::edgy},
    {"Osc 1 Uni Pan", Draw::edgy},        {"Osc 2 Uni Voices", Draw::items, 8},
    {"Osc 2 Uni Tune", Draw::edgy},       {"Osc 2 Uni Sub", Draw::edgy},
    {"Osc 2 Uni Ctrl 1", Draw::edgy},     {"Osc 2 Uni Ctrl 2", Draw::edgy},
    {"Osc 2 Uni Ctrl 3", Draw::edgy},     {"Osc 2 Uni Pan", Draw::edgy},
    {"Mix Mode", Draw::items, 8},         {"Mix Special", Draw::edgy},
    {"Filter Mode", Draw::items, 15},     {"Cutoff", Draw::edgy},
    {"Enabled Drive", Draw::toggle},      {"Resonance", Draw::edgy},
};

class HostKindsStorm : public HostNoteFixture, public testing::WithParamInterface<int>
{
protected:
    // The loudest sample of the notes of the kind on both oscillators while every control jumps.
    float storm(const char* kind, double rate, int blockSize, std::uint32_t seed,
                std::vector<int> notes = {60})
    {
        applyState({});
        selectItem("Osc 1 Mode", kind, kindCount);
        selectItem("Osc 2 Mode", kind, kindCount);
        setParameter("Osc 2 Enabled", 1.0f);
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
        const auto edgy = [&]
        {
            return uniform(random) < 0.5f ? (uniform(random) < 0.5f ? 0.0f : 1.0f) : uniform(random);
        };
        const auto draw = [&](const Control& c)
        {
            switch (c.draw)
            {
            case Draw::edgy:
                return edgy();
            case Draw::uniform:
                return uniform(random);
            case Draw::toggle:
                return uniform(random) < 0.5f ? 0.0f : 1.0f;
            case Draw::items:
                break;
            }
            return static_cast<float>(std::uniform_int_distribution<int>(0, c.items - 1)(random)) /
                   static_cast<float>(c.items - 1);
        };
        auto& s = startSession(rate, blockSize, false);
        for (const int note : notes)
            s.schedule(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(127)), 0);
        juce::AudioBuffer<float> block(2, blockSize);
        float loudest = 0.0f;
        const double seconds = blockSize == 1 || notes.size() > 1 ? shortStormSeconds : stormSeconds;
        const int blocks = static_cast<int>(seconds * rate) / blockSize;
        for (int b = 0; b < blocks; ++b)
        {
            // Not every block when they are short: the controls' smoothers then never settle.
            if (blockSize >= 64 || b % 64 == 0)
                for (const auto& c : storming)
                    host().parameter(c.name).setValueNotifyingHost(draw(c));
            s.renderBlock(block, 0, blockSize);
            loudest = std::max(loudest, loudestOf(block, blockSize));
            if (!std::isfinite(loudest))
                return loudest;
        }
        stopSession();
        return loudest;
    }
};
} // namespace

// One case per kind, so that ctest runs them side by side.
TEST_P(HostKindsStorm, OneVoiceStaysUnderTwelveDecibelsAndAChordUnderEighteen)
{
    const char* kind = kinds[GetParam()];
    const auto start = std::chrono::steady_clock::now();
    // The module's random sources drawn from a restarted sequence, once for the six storms (a reload costs
    // as much as a storm): a case that fails plays again.
    ASSERT_TRUE(reloadSeeded(1u));
    for (const double rate : {44100.0, 96000.0})
        for (const int blockSize : {1, 64, 2048})
        {
            SCOPED_TRACE(testing::Message() << kind << " at " << rate << " Hz, blocks of " << blockSize);
            const float loudest = storm(kind, rate, blockSize, 1u);
            EXPECT_LE(loudest, ceiling) << 20.0 * std::log10(loudest) << " dBFS";
            std::printf("  %-16s %5.1f kHz, blocks of %4d: loudest %+.1f dBFS\n", kind, rate / 1000.0,
                        blockSize, 20.0 * std::log10(loudest));
        }
    {
        SCOPED_TRACE(testing::Message() << kind << ", a chord of four");
        const float loudest = storm(kind, 44100.0, 64, 1u, {48, 55, 60, 64});
        EXPECT_LE(loudest, chordCeiling) << 20.0 * std::log10(loudest) << " dBFS";
        std::printf("  %-16s  44.1 kHz, a chord of four: loudest %+.1f dBFS\n", kind,
                    20.0 * std::log10(loudest));
    }
    std::printf("  %-16s %.1f s\n", kind,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

INSTANTIATE_TEST_SUITE_P(EveryKind, HostKindsStorm, testing::Range(0, kindCount),
                         [](const testing::TestParamInfo<int>& info)
                         { return factoryPatchTestName(kinds[info.param]); });
} // namespace zezi::e2e
