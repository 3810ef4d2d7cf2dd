/*
 * Runs blocks through the processor and checks what surrounds the synthesis: bypass fades,
 * reported latency, the oversampling cap, tempo and transport, odd buffers, allocations, bus
 * layouts and the VST 2 hooks. Most tests use ConstantRenderProcessor, whose render writes 1.0, so
 * each output sample shows the gain applied to it. Its render also leaves the modulation clock
 * alone, which lets a test plant a counter value and see whether a transport change clears it.
 * Bypass and transport depend on earlier blocks, so the order of the steps within a test matters.
 */
#include "plugin/processor/ProcessorTestSupport.h"

#include "modulation/ModulationManager.h"
#include "processor/parameters/QMParameter.h"
#include "synth/QMInstrument.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr int blockSize = 64;

// GoogleTest builds a new fixture for each test, so each begins with a processor that has been
// prepared but has not yet played a block.
struct ProcessorFixture : ::testing::Test
{
    ConstantRenderProcessor processor;
    juce::AudioBuffer<float> buffer{2, blockSize};
    juce::MidiBuffer midi;

    void SetUp() override { processor.prepareToPlay(48000.0, blockSize); }

    void run(bool bypassed)
    {
        // Restores the size without keeping the contents and without reallocating when the memory
        // suffices. Clearing then ensures that ones in the output come from this block's render
        // and not from the last.
        buffer.setSize(2, blockSize, false, false, true);
        buffer.clear();
        if (bypassed)
            processor.processBlockBypassed(buffer, midi);
        else
            processor.processBlock(buffer, midi);
    }

    // Expects every sample k of both channels to be g0 + k (g1 - g0) / n.
    void expectRamp(float g0, float g1) const
    {
        // The end value belongs to the next block: a fade from 0 to 1 starts at 0, ends at 63/64,
        // and the following block opens at 1. A failure leaves this helper but not the test that
        // called it.
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < blockSize; ++k)
                ASSERT_FLOAT_EQ(buffer.getSample(ch, k), g0 + k * (g1 - g0) / blockSize) << "sample " << k;
    }
};
} // namespace

TEST_F(ProcessorFixture, BypassMachineFadesOnceEachWay)
{
    // One block and its expected result: the gain at its start, the gain it heads for, and
    // bypassState afterwards. In the table, 1 follows an audible block, 0 follows the fade-out or
    // the silent block before a fade-in, and 2 follows further bypassed blocks.
    struct Step
    {
        bool bypassed;
        float g0, g1;
        int stateAfter;
    };
    // A new processor fades in; bypass on gives one fading rendered block, then silence;
    // bypass off gives one silent block, then one fade-in, then plain blocks.
    const Step steps[] = {
        {false, 0, 1, 1}, {false, 1, 1, 1}, {true, 1, 0, 0},  {true, 0, 0, 2},  {true, 0, 0, 2},
        {false, 0, 0, 0}, {false, 0, 1, 1}, {false, 1, 1, 1},
    };
    // All steps run on the same processor, each starting from the state the one before it left, so
    // they can't be reordered or run singly.
    int block = 0;
    for (const auto& s : steps)
    {
        SCOPED_TRACE("block " + std::to_string(block++));
        run(s.bypassed);
        expectRamp(s.g0, s.g1);
        EXPECT_EQ(processor.bypassState, s.stateAfter);
    }
}

TEST_F(ProcessorFixture, LatencyIsOversamplerLatencyWhileRunningAndZeroWhileBypassed)
{
    for (int factor : {1, 2, 4, 8})
    {
        processor.onlineOversampling = factor;
        run(false);
        // Without oversampling there is no filter delay to report. Otherwise the oversampler's
        // latency is cut to whole samples, as the host takes an integer.
        const int expected =
            factor == 1 ? 0 : static_cast<int>(processor.instrument->getOversamplerLatency(factor));
        EXPECT_EQ(processor.getLatencySamples(), expected) << "factor " << factor;
        if (factor > 1)
        {
            // The expected value comes from the instrument itself, so the comparison alone would
            // also pass if both sides were 0.
            EXPECT_GT(expected, 0);
        }
    }
    run(true); // fade-out block still reports the running latency
    run(true);
    EXPECT_EQ(processor.getLatencySamples(), 0);
}

TEST(QMPluginProcessor, OversamplingFactorIsCappedAt384kHz)
{
    ConstantRenderProcessor p;
    struct Case
    {
        double rate;
        int requested, expected;
    };
    // The factor is lowered until rate times factor is at most 384000: 96000 x 8 would be 768000,
    // so 4 is used, while 44100 x 8 = 352800 stays. At 384001 only 1 is left, and a request for 0
    // is raised to 1.
    const Case cases[] = {{44100, 8, 8}, {96000, 8, 4}, {192000, 8, 2}, {384001, 8, 1},
                          {192000, 2, 2}, {48000, 1, 1}, {48000, 0, 1}, {400000, 2, 1}};
    for (const auto& c : cases)
    {
        p.setHostSampleRate(c.rate);
        p.onlineOversampling = c.requested;
        EXPECT_EQ(p.getOversamplingFactor(), c.expected) << c.rate << " x" << c.requested;
    }
    // The two settings differ so that the result shows which was read: rendering offline must give
    // 4, not the online 1.
    p.setHostSampleRate(48000);
    p.onlineOversampling = 1;
    p.offlineOversampling = 4;
    p.setNonRealtime(true);
    EXPECT_EQ(p.getOversamplingFactor(), 4);
    // No block is played here, so the rate is brought up to date by hand: 48000 x 4 = 192000, for
    // the processor and the instrument alike.
    p.updateOversampledRate();
    EXPECT_DOUBLE_EQ(p.oversampledRate, 192000.0);
    EXPECT_DOUBLE_EQ(p.instrument->getPlaybackRate(), 192000.0);
}

TEST_F(ProcessorFixture, TempoFallsBackTo120AndTransportStartResetsTheRow)
{
    // No play head at all.
    run(false);
    EXPECT_FLOAT_EQ(processor.currentTempo(), 120.0f);

    TestPlayHead head;
    processor.setPlayHead(&head);
    run(false); // a play head without a position
    EXPECT_FLOAT_EQ(processor.currentTempo(), 120.0f);

    juce::AudioPlayHead::PositionInfo info;
    // A tempo of 0.5 is turned down as implausible, and the fallback is used as if none had been
    // given.
    info.setBpm(0.5);
    head.position = info;
    run(false);
    EXPECT_FLOAT_EQ(processor.currentTempo(), 120.0f);

    info.setBpm(92.0);
    info.setIsPlaying(false);
    // The play head keeps a copy of the position, so it has to be assigned again after each change
    // to info.
    head.position = info;
    run(false);
    EXPECT_FLOAT_EQ(processor.currentTempo(), 92.0f);

    // 5 is a marker: this render doesn't tick the clock, so a 0 afterwards can only come from a
    // reset. Here the reset is due to isPlaying going from false to true.
    processor.modulationManager->controlTickCounter = 5;
    info.setIsPlaying(true);
    info.setTimeInSamples(1000);
    head.position = info;
    run(false);
    EXPECT_EQ(processor.modulationManager->controlTickCounter, 0) << "transport start resets";

    processor.modulationManager->controlTickCounter = 5;
    // 1000 + 64, exactly one block on, which is how a host reports uninterrupted playing.
    info.setTimeInSamples(1064);
    head.position = info;
    run(false);
    EXPECT_EQ(processor.modulationManager->controlTickCounter, 5) << "playing on does not";

    // The position falls from 1064 to 0, but the looping flag marks it as a loop, so the marker
    // has to survive.
    info.setTimeInSamples(0);
    info.setIsLooping(true);
    head.position = info;
    run(false);
    EXPECT_EQ(processor.modulationManager->controlTickCounter, 5) << "a loop jump does not";

    info.setIsLooping(false);
    info.setTimeInSamples(1);
    head.position = info;
    run(false);
    EXPECT_EQ(processor.modulationManager->controlTickCounter, 0) << "a jump back to the start does";

    // The standalone program ignores the play head's tempo, even a usable one such as 60.
    processor.isStandalone = true;
    info.setBpm(60.0);
    head.position = info;
    run(false);
    EXPECT_FLOAT_EQ(processor.currentTempo(), 120.0f);
    // The head is local to this test and is destroyed before the fixture's processor, which must
    // not keep a pointer to it.
    processor.setPlayHead(nullptr);
}

TEST_F(ProcessorFixture, OddBuffersAndNonFiniteHostValuesAreHarmless)
{
    // These calls carry no expectation; they pass by returning. They cover no samples, one channel
    // in place of two, and no channels, on the normal path and, for the first two, the bypassed
    // one.
    juce::AudioBuffer<float> empty(2, 0);
    processor.processBlock(empty, midi);
    processor.processBlockBypassed(empty, midi);

    juce::AudioBuffer<float> mono(1, blockSize);
    processor.processBlock(mono, midi);
    processor.processBlockBypassed(mono, midi);

    juce::AudioBuffer<float> none(0, blockSize);
    processor.processBlock(none, midi);

    auto* macro = processor.parameters.front();
    // NaN passes through ordinary comparisons and clamps unnoticed, so the stored value itself is
    // checked; infinity must end up within 0 to 1.
    macro->setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isfinite(macro->getValue()));
    macro->setValue(std::numeric_limits<float>::infinity());
    EXPECT_TRUE(macro->getValue() >= 0.0f && macro->getValue() <= 1.0f);
}

TEST_F(ProcessorFixture, ProcessBlockDoesNotAllocate)
{
    run(false); // first block settles lazily made state
    buffer.clear();
    ScopedAllocationCounter counter;
    // Alternating the two calls makes each block a fade after the first: bypassed blocks fade out
    // and leave state 0, and the next normal block fades in from there.
    for (int i = 0; i < 20; ++i)
    {
        processor.processBlock(buffer, midi);
        processor.processBlockBypassed(buffer, midi);
    }
    EXPECT_EQ(counter.allocations(), 0u);
    EXPECT_EQ(counter.frees(), 0u);
}

TEST(QMPluginProcessor, LayoutsAndVoices)
{
    ZeziAudioProcessor p;
    using Set = juce::AudioChannelSet;
    auto layout = [](std::initializer_list<Set> ins, std::initializer_list<Set> outs) {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.addArray(ins);
        l.outputBuses.addArray(outs);
        return l;
    };
    // A single output, stereo or disabled, and no inputs is what the instrument accepts; mono, an
    // added input or a second output is refused.
    EXPECT_TRUE(p.checkBusesLayoutSupported(layout({}, {Set::stereo()})));
    EXPECT_TRUE(p.checkBusesLayoutSupported(layout({}, {Set::disabled()})));
    EXPECT_FALSE(p.checkBusesLayoutSupported(layout({}, {Set::mono()})));
    EXPECT_FALSE(p.checkBusesLayoutSupported(layout({Set::mono()}, {Set::stereo()})));
    EXPECT_FALSE(p.checkBusesLayoutSupported(layout({}, {Set::stereo(), Set::stereo()})));

    EXPECT_EQ(p.getName(), "Rerazozed ZEZI");
    EXPECT_EQ(p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ(p.getNumPrograms(), 1);
    EXPECT_EQ(p.getProgramName(0), "");
    EXPECT_EQ(p.instrument->getNumVoices(), 4);
    EXPECT_EQ(QMPluginProcessor::getProductUrlSlug(), "rerazozed_zezi");
    EXPECT_EQ(QMPluginProcessor::getWrapperTypeName(2), "VST3");
    EXPECT_EQ(QMPluginProcessor::getWrapperTypeName(42), "Unknown");

    // The first argument is the number of voices, the second selects monophonic playing. Both are
    // checked after the change to 1, since a single voice need not mean monophonic.
    p.setVoiceMode(16, false);
    EXPECT_EQ(p.instrument->getNumVoices(), 16);
    p.setVoiceMode(1, true);
    EXPECT_EQ(p.instrument->getNumVoices(), 1);
    EXPECT_TRUE(p.instrument->monophonic.load());
}

TEST(QMPluginProcessor, Vst2HooksAnswerTheFixedTable)
{
    ZeziAudioProcessor p;
    // Kept in arrays because the hook takes a pointer to non-const data, which a string literal
    // doesn't convert to. The match is case-sensitive, and the flag must stay false after the
    // wrong spelling.
    char lower[] = "nkscallbacks";
    EXPECT_EQ(p.handleVstPluginCanDo(0, 0, lower, 0), 0);
    EXPECT_FALSE(p.nksCallbacks.load());
    char exact[] = "NKSCallbacks";
    EXPECT_EQ(p.handleVstPluginCanDo(0, 0, exact, 0), 1);
    EXPECT_TRUE(p.nksCallbacks.load());
    EXPECT_EQ(p.handleVstPluginCanDo(0, 0, nullptr, 0), 0);

    // A request and its expected answer. The -1 entries mean that the reply area must keep its
    // fill, which is a separate matter from the answer returned.
    struct Case
    {
        int family, sub;
        long long value;
        bool withReply;
        long long answer;
        long long written; // first 64 bits of the reply area, -1 when untouched
        int flagByte;      // byte at offset 8, -1 when untouched
    };
    // The families treat a missing reply area differently: 0x4E49 answers 0, 0x4E69 still answers
    // 1 and writes nothing. 0x6E69 writes nothing and judges the value: 4 for sub 13, 8 for sub
    // 32, the latter only with a reply area.
    const Case cases[] = {
        {0x4E49, 12, 0, true, 1, 3, -1},  {0x4E49, 13, 0, true, 1, 0, -1},  {0x4E49, 32, 0, true, 1, 1, -1},
        {0x4E49, 12, 0, false, 0, -1, -1}, {0x4E49, 14, 0, true, 0, -1, -1}, {0x4E69, 12, 0, true, 1, 4, 0},
        {0x4E69, 13, 0, true, 1, 4, 1},   {0x4E69, 32, 0, true, 1, 8, 1},   {0x4E69, 12, 0, false, 1, -1, -1},
        {0x6E69, 13, 4, true, 1, -1, -1}, {0x6E69, 13, 8, true, 0, -1, -1}, {0x6E69, 32, 8, true, 1, -1, -1},
        {0x6E69, 32, 4, true, 0, -1, -1}, {0x6E69, 32, 8, false, 0, -1, -1}, {0x6E69, 12, 4, true, 0, -1, -1},
        {0x1234, 12, 0, true, 0, -1, -1},
    };
    for (const auto& c : cases)
    {
        unsigned char reply[16];
        // The fill makes writes visible: a byte that still reads 0xAB afterwards counts as
        // untouched.
        std::memset(reply, 0xAB, sizeof reply);
        // Packs the family into the upper 16 bits and the sub-code into the lower: 0x4E49 with 12
        // becomes 0x4E49000C.
        const auto index = static_cast<juce::int32>((c.family << 16) | c.sub);
        const auto answer = p.handleVstManufacturerSpecific(index, (juce::pointer_sized_int)c.value,
                                                            c.withReply ? reply : nullptr, 0.0f);
        SCOPED_TRACE(juce::String::toHexString(c.family).toStdString() + "/" + std::to_string(c.sub));
        EXPECT_EQ(answer, c.answer);
        if (c.written < 0)
        {
            EXPECT_EQ(reply[0], 0xAB);
            continue;
        }
        long long first = 0;
        // Subs 12 and 13 of this family write four bytes, the other replies eight. Reading eight
        // here would mix the fill into the value, and the fifth byte must still be 0xAB.
        if (c.family == 0x4E49 && c.sub != 32)
        {
            std::int32_t v;
            std::memcpy(&v, reply, 4);
            first = v;
            EXPECT_EQ(reply[4], 0xAB);
        }
        else
            std::memcpy(&first, reply, 8);
        EXPECT_EQ(first, c.written);
        // The byte after the 64-bit value is either a flag of its own or must be left alone, which
        // shows that the reply did not run past its eight bytes.
        if (c.flagByte >= 0)
            EXPECT_EQ(reply[8], c.flagByte);
        else
            EXPECT_EQ(reply[8], 0xAB);
    }
}
