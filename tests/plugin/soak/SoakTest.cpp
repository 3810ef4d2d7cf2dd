// The sound engine under a long random session: notes, bends, pressure and automation of every
// synthesizer parameter over all oscillator kinds, mixer modes, filter types, oversampling factors,
// voice counts, sample rates and block sizes. Every block must come out finite and bounded, allocate
// nothing, render with flush-to-zero and denormals-are-zero set by the processor itself, and every round
// ends with loud notes followed by silence that must die away to exact zeros without a denormal on the way.
//
// One pass over the rounds that cover every kind, mode, type and factor runs by default. The soak label
// runs a fixed ZEZI_SOAK_ROUNDS; by hand, ZEZI_SOAK_SECONDS runs rounds for that much wall time and
// ZEZI_SOAK_SEED picks another random session. ZEZI_SOAK_ROUND_LENGTH (0..1] shortens the playing in
// each round, keeping every round's rate, factor and patch. The time only decides how many rounds run;
// nothing asserts on it. The seed also starts the processor's seed sequence, so a seed repeats its run
// sample for sample.
#include "effects/Effect.h"
#include "effects/EffectComponent.h"
#include "effects/EffectController.h"
#include "effects/EffectRow.h"
#include "effects/EffectTypeTable.h"
#include "gui/EffectMeter.h"
#include "plugin/soak/SoakTestSupport.h"

#include "gam/SeedSequence.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/parameters/ZeziParameterIndex.h"
#include "support/AllocationCounter.h"
#include "support/ResidentMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace I = ZeziParameterIndex;

constexpr int oscillatorKinds = 26;
constexpr int mixerModes = 8;
constexpr int filterTypes = 15;
constexpr std::array<int, 4> oversamplingFactors = {1, 2, 4, 8};
constexpr std::array<double, 5> sampleRates = {44100.0, 48000.0, 88200.0, 96000.0, 192000.0};
constexpr std::array<int, 4> blockSizes = {64, 256, 512, 1024};
constexpr std::array<int, 5> voiceCounts = {1, 2, 4, 8, 16};
// Every kind, mode, type and factor comes round in this many rounds.
constexpr int coveringRounds = oscillatorKinds;

// Output after the hard soft clip stays within 1. Without it the bound only catches a blow-up: resonant
// filters near self-oscillation legitimately ring a few hundred times louder than their input, and
// sixteen such voices add up.
constexpr float clippedBound = 1.0f;
constexpr float saneBound = 1.0e4f;
// Silence must reach exact zeros within this long after the last note's release starts.
constexpr double silenceLimitSeconds = 6.0;
constexpr double zeroRunSeconds = 0.1;
// Resident memory may move by the allocator's slack once every size has been seen; a leak of one round's
// effects at 192 kHz is larger than this.
constexpr std::int64_t allowedGrowthBytes = 16 * 1024 * 1024;

double environmentNumber(const char* name, double fallback)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(v) && v >= 0.0 ? v : fallback;
}

struct HeldNote
{
    int channel;
    int note;
};

class SoakSession
{
public:
    SoakSession(std::uint32_t sessionSeed, double lengthScale)
        : processor(sessionSeed), seed(sessionSeed), roundLength(lengthScale)
    {
        automation.reserve(16);
        held.reserve(256);
        pending.reserve(64);
        positions.reserve(64);
        midi.ensureSize(4096);
    }

    void playRound(int round)
    {
        random.seed(seed + static_cast<std::uint32_t>(round));
        configureHost(round);
        setPatch(round);

        // Random playing.
        const auto playLength = static_cast<std::int64_t>(0.4 * roundLength * rate);
        for (std::int64_t done = 0; done < playLength && !::testing::Test::HasFatalFailure();)
            done += playBlock(true);

        // Loud notes, then release everything into silence.
        for (const int index : {I::gain1, I::gain2, I::outGain, I::duzorMix})
            set(index, 1.0f);
        set(I::release, 0.0f);
        for (int k = 0; k < 8; ++k)
            queueNoteOn(1, 36 + 7 * k, 127);
        const auto loudLength = static_cast<std::int64_t>(0.15 * roundLength * rate);
        for (std::int64_t done = 0; done < loudLength && !::testing::Test::HasFatalFailure();)
            done += playBlock(false);
        for (const auto& h : held)
            queueNoteOff(h.channel, h.note);
        held.clear();
        // Feedback effects may ring for minutes: the silence heard is the synthesizer's dry path, while
        // the row goes on running.
        set(I::duzorMix, 0.0f);

        std::int64_t zeros = 0, silence = 0;
        const auto zeroRun = static_cast<std::int64_t>(zeroRunSeconds * rate);
        const auto limit = static_cast<std::int64_t>(silenceLimitSeconds * rate);
        while (zeros < zeroRun && silence < limit && !::testing::Test::HasFatalFailure())
        {
            const int n = playBlock(false);
            silence += n;
            bool allZero = true;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    allZero = allZero && buffer.getSample(ch, i) == 0.0f;
            zeros = allZero ? zeros + n : 0;
        }
        if (!::testing::Test::HasFatalFailure())
        {
            EXPECT_GE(zeros, zeroRun)
                << "the output has not died away to zeros " << silence / rate << " s after the release";
        }
    }

    SoakProcessor processor;
    std::int64_t blocks = 0;
    float largestOutput = 0.0f;
    // Every output sample's bits folded in (FNV-1a): equal digests mean equal runs.
    std::uint64_t outputDigest = 14695981039346656037ull;

private:
    template <typename T> T pick(const T* values, std::size_t count)
    {
        return values[std::uniform_int_distribution<std::size_t>(0, count - 1)(random)];
    }
    template <typename T, std::size_t N> T pick(const std::array<T, N>& values)
    {
        return pick(values.data(), N);
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(random); }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
    // A value 0..1 that lands on either end one time in five.
    float anyValue()
    {
        if (chance(0.2))
            return chance(0.5) ? 0.0f : 1.0f;
        return std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
    }

    QMParameter& parameter(int index) { return *processor.parameters[static_cast<std::size_t>(index)]; }
    void set(int index, float value) { parameter(index).setValue(value); }
    void select(int index, int item)
    {
        auto& combo = dynamic_cast<QMParameterComboBox&>(parameter(index));
        combo.setValue(static_cast<float>(item) / static_cast<float>(combo.getNumItems() - 1));
    }

    // What a host does between blocks on its message thread: rate, block size, voice mode, quality.
    void configureHost(int round)
    {
        rate = sampleRates[static_cast<std::size_t>(round) % sampleRates.size()];
        maxBlock = pick(blockSizes);
        processor.prepareToPlay(rate, maxBlock);
        buffer.setSize(2, maxBlock);
        const int voices = pick(voiceCounts);
        processor.setVoiceMode(voices, voices == 1 && chance(0.5));
        processor.onlineOversampling = oversamplingFactors[static_cast<std::size_t>(round) % 4];
    }

    // Every synthesizer parameter at random, then the round's kinds, mixer mode and filter type.
    void setPatch(int round)
    {
        for (int index = I::firstSynth; index < I::count; ++index)
            set(index, anyValue());
        select(I::osc1Mode, round % oscillatorKinds);
        select(I::osc2Mode, (5 * round + 11) % oscillatorKinds);
        select(I::mixMode, (3 * round) % mixerModes);
        select(I::filterMode, (7 * round) % filterTypes);
        set(I::osc1Enable, chance(0.9) ? 1.0f : 0.0f);
        set(I::osc2Enable, chance(0.9) ? 1.0f : 0.0f);
        set(I::filterEnable, chance(0.8) ? 1.0f : 0.0f);
        setEffects();
    }

    // A random chain of up to four effects at random settings, some switched off or switched to another
    // type; what the last round's chain left fading is retired on the way.
    void setEffects()
    {
        auto& effects = *processor.effectRow;
        effects.collectRetired();
        effects.clearRow();
        const int n = (int)(random() % 5);
        for (int k = 0; k < n; ++k)
            effects.addEffectOfType(anyType());
        effects.randomizeAll();
        for (int k = 0; k < effects.getNumFrames(); ++k)
        {
            auto& controller = effects.getFrame(k)->getController();
            if (chance(0.3))
                controller.changeEffectType(anyType());
            if (chance(0.2))
                controller.getPowerButton().setToggleState(true, juce::sendNotificationSync);
            controller.getEffect()->getOutputMeter().setValue(anyValue(), juce::sendNotificationSync);
        }
    }

    int anyType() { return 1 + (int)(random() % EffectTypeTable::numTypes); }

    void queueNoteOn(int channel, int note, int velocity)
    {
        pending.emplace_back(juce::MidiMessage::noteOn(channel, note, static_cast<juce::uint8>(velocity)));
        held.push_back({channel, note});
    }
    void queueNoteOff(int channel, int note)
    {
        pending.emplace_back(juce::MidiMessage::noteOff(channel, note));
    }

    void randomEvents()
    {
        const int channel = chance(0.7) ? 1 : between(1, 16);
        if (chance(0.15))
            queueNoteOn(channel, chance(0.2) ? (chance(0.5) ? 0 : 127) : between(24, 108), between(1, 127));
        if (!held.empty() && chance(0.12))
        {
            const auto at = static_cast<std::size_t>(between(0, static_cast<int>(held.size()) - 1));
            queueNoteOff(held[at].channel, held[at].note);
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(at));
        }
        if (chance(0.1))
            pending.emplace_back(juce::MidiMessage::pitchWheel(
                channel, chance(0.2) ? (chance(0.5) ? 0 : 16383) : between(0, 16383)));
        if (chance(0.05))
            pending.emplace_back(juce::MidiMessage::channelPressureChange(channel, between(0, 127)));
        if (chance(0.05))
            pending.emplace_back(juce::MidiMessage::controllerEvent(channel, 74, between(0, 127)));
        if (chance(0.03))
            pending.emplace_back(juce::MidiMessage::controllerEvent(1, 1, between(0, 127)));
        if (chance(0.3))
            for (int k = between(1, 4); k > 0; --k)
                automation.emplace_back(&parameter(between(I::firstSynth, I::count - 1)), anyValue());
    }

    // One block of random length with this block's events and automation; returns its length.
    int playBlock(bool randomPlay)
    {
        const int n = chance(0.5) ? maxBlock : between(1, maxBlock);
        if (randomPlay)
            randomEvents();
        // Events keep the order they were queued in, so a note released in the block it starts ends.
        positions.clear();
        for (std::size_t k = 0; k < pending.size(); ++k)
            positions.push_back(between(0, n - 1));
        std::sort(positions.begin(), positions.end());
        midi.clear();
        for (std::size_t k = 0; k < pending.size(); ++k)
            midi.addEvent(pending[k], positions[k]);
        pending.clear();
        const bool bypass = randomPlay && chance(0.01);

        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, n);
        view.clear();
        // A host thread may run with denormals on: the processor must switch them off itself.
        const auto hostMode = _mm_getcsr();
        _mm_setcsr(hostMode & ~flushAndZeroBits);
        std::size_t allocations = 0, frees = 0;
        {
            const ScopedAllocationCounter counter;
            for (const auto& [p, value] : automation)
                p->setValue(value);
            if (bypass)
                processor.processBlockBypassed(view, midi);
            else
                processor.processBlock(view, midi);
            allocations = counter.allocations();
            frees = counter.frees();
        }
        _mm_setcsr(hostMode);
        automation.clear();
        ++blocks;

        SampleProbe out;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const float x = view.getSample(ch, i);
                out.check(x);
                std::uint32_t bits;
                std::memcpy(&bits, &x, sizeof bits);
                outputDigest = (outputDigest ^ bits) * 1099511628211ull;
            }
        largestOutput = std::max(largestOutput, out.largest);
        const bool clipped = parameter(I::softClip).getModulatedValue() != 0.0f;
        const auto& voices = processor.voiceProbe;
        const auto& renders = processor.renderProbe;
        [&]
        {
            ASSERT_EQ(allocations, 0u) << "block " << blocks << " allocated";
            ASSERT_EQ(frees, 0u) << "block " << blocks << " freed";
            ASSERT_EQ(renders.withoutFlush, 0) << "a render ran without flush-to-zero and denormals-are-zero";
            ASSERT_EQ(voices.withoutFlush, 0) << "a voice ran without flush-to-zero and denormals-are-zero";
            ASSERT_EQ(out.nonFinite, 0) << "block " << blocks;
            ASSERT_EQ(voices.nonFinite, 0) << "a voice returned NaN or infinity";
            ASSERT_EQ(out.subnormal, 0) << "block " << blocks << " put out a denormal";
            ASSERT_EQ(voices.subnormal, 0) << "a voice returned a denormal";
            ASSERT_LE(out.largest, clipped ? clippedBound : saneBound)
                << "block " << blocks << (clipped ? " after the soft clip" : "");
            ASSERT_LE(voices.largest, saneBound) << "a voice";
        }();
        return n;
    }

    std::uint32_t seed;
    double roundLength;
    std::mt19937 random;
    double rate = 48000.0;
    int maxBlock = 512;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::vector<juce::MidiMessage> pending;
    std::vector<int> positions;
    std::vector<std::pair<QMParameter*, float>> automation;
    std::vector<HeldNote> held;
};

// Plays rounds while more(round) holds, up to the first failure; returns the rounds played.
template <typename More>
int playRounds(SoakSession& session, std::uint32_t seed, More more, ResidentMemoryWatch* memory = nullptr)
{
    int round = 0;
    for (; more(round); ++round)
    {
        SCOPED_TRACE("ZEZI_SOAK_SEED=" + std::to_string(seed) + ", round " + std::to_string(round));
        session.playRound(round);
        if (::testing::Test::HasFailure())
            break;
        if (memory != nullptr)
            memory->afterRound();
    }
    return round;
}

double roundLengthFromEnvironment()
{
    const double length = environmentNumber("ZEZI_SOAK_ROUND_LENGTH", 1.0);
    return length > 0.0 && length <= 1.0 ? length : 1.0;
}
} // namespace

TEST(Soak, RandomSessionStaysFiniteBoundedAndFreeOfAllocationAndDenormals)
{
    const double budget = environmentNumber("ZEZI_SOAK_SECONDS", 0.0);
    const auto seed = static_cast<std::uint32_t>(environmentNumber("ZEZI_SOAK_SEED", 14.0));
    SoakSession session(seed, roundLengthFromEnvironment());
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&]
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };

    // A fixed round count makes a run repeatable whatever the machine's speed (CI uses it).
    const int fixedRounds = static_cast<int>(environmentNumber("ZEZI_SOAK_ROUNDS", 0.0));
    ResidentMemoryWatch memory(coveringRounds);
    const int round = playRounds(
        session, seed,
        [&](int r)
        {
            if (fixedRounds > 0)
                return r < fixedRounds;
            return r < coveringRounds || elapsed() < budget;
        },
        &memory);
    RecordProperty("rounds", round);
    RecordProperty("blocks", static_cast<int>(session.blocks));
    constexpr double mb = 1024.0 * 1024.0;
    std::printf("soak: %d rounds, %lld blocks, %.1f s; largest output %.3g, largest voice frame %.3g\n",
                round, static_cast<long long>(session.blocks), elapsed(), session.largestOutput,
                session.processor.voiceProbe.largest);
    if (!memory.judged())
        return;
    std::printf("soak: resident memory came down to %.1f MB after warm-up and to %.1f MB at the end\n",
                memory.early() / mb, memory.late() / mb);
    // Removed effects and modulators, replaced snapshots and everything else the session leaves behind must
    // be freed while it plays, even though no message loop runs here to drive the processor's timer.
    EXPECT_LE(memory.growth(), allowedGrowthBytes)
        << "resident memory grew by " << memory.growth() / mb << " MB over " << round << " rounds";
}

// Every generator of the instance takes its seed from the instance's own sequence, which the session
// starts from its seed: a second run of one seed is bit-identical, and the process-wide sequence that
// instances built without an injected start draw from is not touched meanwhile.
TEST(Soak, OneSeedRepeatsItsRunSampleForSample)
{
    // Every rate and factor once, shortened; the kinds, modes and types come round by automation too.
    constexpr std::uint32_t seed = 3;
    const auto run = [&]
    {
        SoakSession session(seed, 0.25);
        playRounds(session, seed, [](int r) { return r < 8; });
        return session.outputDigest;
    };
    gam::SeedSequence::restart(77u);
    const auto first = run();
    ASSERT_FALSE(HasFailure());
    gam::SeedSequence::restart(12345u);
    const auto second = run();
    EXPECT_EQ(first, second) << "two runs of seed " << seed << " differ";
    EXPECT_EQ(gam::SeedSequence::next(), 12345u) << "a generator drew from the process-wide sequence";
}
