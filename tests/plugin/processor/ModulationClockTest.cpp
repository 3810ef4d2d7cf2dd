/*
 * Checks the counters that pace modulation, one pair for the whole row and one pair for each
 * voice: a short step counter, and a refresh counter that makes the tick return true on each
 * hundredth call. The tests call the manager's tick methods directly, so one call stands for one
 * sample. The last test goes through processBlock instead and counts the parameter passes that the
 * refreshes bring about. Freezing has to stop ticks and refreshes alike.
 */
#include "plugin/processor/SineVoiceProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Counts parameter passes of the processor.
class CountingProcessor : public SineVoiceProcessor
{
public:
    int passes = 0;
    void applyParameters() override
    {
        ++passes;
        SineVoiceProcessor::applyParameters();
    }
};
} // namespace

TEST(ModulationClock, MonoClockTicksEvery8AndRefreshesEvery100)
{
    SineVoiceProcessor p;
    auto& m = *p.modulationManager;
    ModulationInput input;
    std::vector<int> refreshes;
    for (int call = 1; call <= 350; ++call)
    {
        if (m.tickModulation(input))
            refreshes.push_back(call);
        ASSERT_EQ(m.controlTickCounter, call % 8);
    }
    EXPECT_EQ(refreshes, (std::vector<int>{100, 200, 300}));

    // The counters stand in mid-cycle here, the step at 350 % 8 = 6, and an unfrozen manager would
    // refresh within 50 of these 200 calls.
    m.freeze = true;
    const auto tick = m.controlTickCounter, refresh = m.refreshCounter;
    for (int call = 0; call < 200; ++call)
        ASSERT_FALSE(m.tickModulation(input));
    EXPECT_EQ(m.controlTickCounter, tick);
    EXPECT_EQ(m.refreshCounter, refresh);
}

TEST(ModulationClock, VoiceStepComesAboutEvery16HostSamples)
{
    struct Case
    {
        double rate;
        int online, offline;
        bool offlineRender;
        int interval;
    };
    // The interval is 16 times the oversampling factor in effect, after the 384 kHz cap: 96000 Hz
    // at 8 runs at 4, hence 64, and 400000 Hz at 2 runs at 1, hence 16.
    const Case cases[] = {{44100, 1, 1, false, 16}, {44100, 8, 1, false, 128}, {48000, 2, 1, false, 32},
                          {96000, 8, 1, false, 64}, {192000, 8, 1, false, 32}, {400000, 2, 1, false, 16},
                          {48000, 1, 4, true, 64},  {48000, 4, 1, true, 16}};
    SineVoiceProcessor p;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.rate) + " " + std::to_string(c.online) + "/" +
                     std::to_string(c.offline));
        p.setHostSampleRate(c.rate);
        p.onlineOversampling = c.online;
        p.offlineOversampling = c.offline;
        p.setNonRealtime(c.offlineRender);
        EXPECT_EQ(p.modulationManager->voiceTickInterval(), c.interval);
    }
    p.setNonRealtime(false);
}

TEST(ModulationClock, VoiceClockRestartsAtNoteStart)
{
    SineVoiceProcessor p;
    p.setHostSampleRate(48000.0);
    p.onlineOversampling = 2;
    auto& m = *p.modulationManager;
    ModulationInput record;
    int refreshes = 0;
    for (int s = 1; s <= 250; ++s)
    {
        refreshes += m.tickVoice(record, 3) ? 1 : 0;
        ASSERT_EQ(m.voiceCounters[3], s % 32);
    }
    // Refreshes fall on samples 100 and 200, which leaves 50 on the refresh counter. resetVoice
    // has to clear that, or the next refresh would come after 50 samples.
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(m.voiceCounters[0], 0) << "other voices keep their own clocks";

    m.resetVoice(3);
    EXPECT_EQ(m.voiceCounters[3], 0);
    EXPECT_EQ(m.voiceRefreshCounters[3], 0);
    for (int s = 1; s < 100; ++s)
        ASSERT_FALSE(m.tickVoice(record, 3));
    EXPECT_TRUE(m.tickVoice(record, 3)) << "the first refresh of a note after 100 voice samples";

    m.freeze = true;
    EXPECT_FALSE(m.tickVoice(record, 3));
    EXPECT_EQ(m.voiceRefreshCounters[3], 0);
}

TEST(ModulationClock, TheProcessorReappliesParametersEvery100SamplesUnlessFrozen)
{
    CountingProcessor p;
    p.prepareToPlay(48000.0, 1000);
    juce::AudioBuffer<float> buffer(2, 1000);
    juce::MidiBuffer midi;
    p.processBlock(buffer, midi);
    // The first block's passes are dropped. A further 1000 samples hold ten refreshes wherever the
    // counter stood, plus the one pass made for the block itself.
    p.passes = 0;
    p.processBlock(buffer, midi);
    EXPECT_EQ(p.passes, 1 + 10);

    p.modulationManager->freeze = true;
    p.passes = 0;
    p.processBlock(buffer, midi);
    EXPECT_EQ(p.passes, 1);
}
