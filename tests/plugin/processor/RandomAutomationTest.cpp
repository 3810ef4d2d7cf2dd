// One processor reused over hundreds of sessions with every parameter jumping before each small block,
// and resets and rate changes between sessions: nothing of one session may carry a fault into the next.
// ZEZI_AUTOMATION_SESSIONS runs more sessions by hand.
#include "support/RandomAutomationHost.h"

#include "processor/ZeziAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 32;

void setDefaults(ZeziAudioProcessor& p)
{
    for (auto* parameter : p.getParameters())
        parameter->setValue(parameter->getDefaultValue());
}

// A silent block (it takes a fresh processor's fade-in), then a note on the default patch.
juce::AudioBuffer<float> renderNote(ZeziAudioProcessor& p)
{
    constexpr int blocks = 300;
    juce::AudioBuffer<float> out(2, block * (blocks + 1));
    juce::MidiBuffer midi;
    for (int b = 0; b <= blocks; ++b)
    {
        midi.clear();
        if (b == 1)
            midi.addEvent(juce::MidiMessage::noteOn(1, 57, static_cast<juce::uint8>(100)), 3);
        if (b == blocks - 60)
            midi.addEvent(juce::MidiMessage::noteOff(1, 57), 0);
        juce::AudioBuffer<float> view(out.getArrayOfWritePointers(), 2, b * block, block);
        view.clear();
        p.processBlock(view, midi);
    }
    return out;
}
} // namespace

TEST(RandomAutomation, ReusedProcessorStaysFiniteAndBoundedOverManySessions)
{
    const int sessions = zezi::automation::environmentCount("ZEZI_AUTOMATION_SESSIONS", 300);
    ZeziAudioProcessor processor;
    zezi::automation::RandomAutomationHost host(processor, processor.getParameters(), 34u, 500);
    for (int s = 0; s < sessions; ++s)
    {
        const auto failure = host.playSession(s);
        ASSERT_TRUE(failure.empty()) << failure;
    }
    EXPECT_GT(host.loudest, 0.1f) << "the sessions made sound";
}

// After random sessions and a note still sounding, preparing again, a reset and the switch to offline
// rendering each leave the processor rendering exactly what a fresh one renders.
TEST(RandomAutomation, PrepareResetAndOfflineSwitchLeaveNoTraceOfThePreviousSessions)
{
    struct Case
    {
        const char* name;
        std::function<void(ZeziAudioProcessor&)> action;
        bool offline;
    };
    const Case cases[] = {
        {"prepared again", [](ZeziAudioProcessor& p) { p.prepareToPlay(rate, block); }, false},
        {"released and prepared",
         [](ZeziAudioProcessor& p)
         {
             p.releaseResources();
             p.prepareToPlay(rate, block);
         },
         false},
        {"reset", [](ZeziAudioProcessor& p) { p.reset(); }, false},
        {"switched to offline", [](ZeziAudioProcessor& p) { p.setNonRealtime(true); }, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeziAudioProcessor used;
        zezi::automation::RandomAutomationHost host(used, used.getParameters(), 8u, 200);
        for (int s = 0; s < 12; ++s)
            ASSERT_TRUE(host.playSession(s).empty());
        // Back at the compared rate with a note sounding through the random patch.
        used.prepareToPlay(rate, block);
        juce::AudioBuffer<float> buffer(2, block);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 40, static_cast<juce::uint8>(127)), 0);
        for (int b = 0; b < 50; ++b)
        {
            used.processBlock(buffer, midi);
            midi.clear();
        }
        setDefaults(used);
        c.action(used);

        ZeziAudioProcessor fresh;
        setDefaults(fresh);
        fresh.setNonRealtime(c.offline);
        fresh.prepareToPlay(rate, block);

        const auto expected = renderNote(fresh);
        const auto actual = renderNote(used);
        ASSERT_GT(expected.getMagnitude(0, expected.getNumSamples()), 0.01f);
        int differing = 0, first = -1;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                if (expected.getSample(ch, i) != actual.getSample(ch, i))
                {
                    ++differing;
                    first = first < 0 ? i : std::min(first, i);
                }
        EXPECT_EQ(differing, 0) << "first at sample " << first;
    }
}
