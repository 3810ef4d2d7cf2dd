// One processor reused over hundreds of sessions with every parameter jumping before each small block,
// and resets and rate changes between sessions: nothing of one session may carry a fault into the next.
// ZEZI_AUTOMATION_SESSIONS runs more sessions by hand.
#include "support/RandomAutomationHost.h"

#include "processor/ZeziAudioProcessor.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/ZeziParameterIndex.h"
#include "synth/ZeziOscillatorBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>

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

// What a host does before the compared render; offline ones leave the processor rendering offline.
struct HostAction
{
    const char* name;
    std::function<void(ZeziAudioProcessor&)> action;
    bool offline;
};

const HostAction hostActions[] = {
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

// Both oscillator sections on one kind; a negative kind keeps the patch's own.
void selectKind(ZeziAudioProcessor& p, int kind)
{
    if (kind < 0)
        return;
    const float value = static_cast<float>(kind) / static_cast<float>(ZeziOscillatorBank::numModes - 1);
    for (const int index : {ZeziParameterIndex::osc1Mode, ZeziParameterIndex::osc2Mode})
        p.getParameterByIndex(index)->setValue(value);
}

// Random sessions, then back at the compared rate with a note sounding through a random patch on the kind,
// then the default patch on the kind and the host's action.
void useThenAct(ZeziAudioProcessor& used, int sessions, int kind, const HostAction& action)
{
    zezi::automation::RandomAutomationHost host(used, used.getParameters(), 8u, 200);
    for (int s = 0; s < sessions; ++s)
        ASSERT_TRUE(host.playSession(s).empty());
    used.prepareToPlay(rate, block);
    selectKind(used, kind);
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 40, static_cast<juce::uint8>(127)), 0);
    for (int b = 0; b < 50; ++b)
    {
        buffer.clear();
        used.processBlock(buffer, midi);
        midi.clear();
    }
    setDefaults(used);
    selectKind(used, kind);
    action.action(used);
}

juce::AudioBuffer<float> renderFresh(int kind, bool offline)
{
    ZeziAudioProcessor fresh;
    setDefaults(fresh);
    selectKind(fresh, kind);
    fresh.setNonRealtime(offline);
    fresh.prepareToPlay(rate, block);
    return renderNote(fresh);
}

float rmsOf(const juce::AudioBuffer<float>& b)
{
    const float l = b.getRMSLevel(0, 0, b.getNumSamples()), r = b.getRMSLevel(1, 0, b.getNumSamples());
    return std::sqrt((l * l + r * r) * 0.5f);
}

// Samples that differ, and the first of them (-1 if none).
std::pair<int, int> compare(const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual)
{
    int differing = 0, first = -1;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            if (expected.getSample(ch, i) != actual.getSample(ch, i))
            {
                ++differing;
                first = first < 0 ? i : std::min(first, i);
            }
    return {differing, first};
}
} // namespace

// After random sessions and a note still sounding, preparing again, a reset and the switch to offline
// rendering each leave the processor rendering exactly what a fresh one renders.
TEST(RandomAutomation, PrepareResetAndOfflineSwitchLeaveNoTraceOfThePreviousSessions)
{
    for (const auto& action : hostActions)
    {
        SCOPED_TRACE(action.name);
        ZeziAudioProcessor used;
        useThenAct(used, 12, -1, action);
        const auto expected = renderFresh(-1, action.offline);
        const auto actual = renderNote(used);
        ASSERT_GT(expected.getMagnitude(0, expected.getNumSamples()), 0.01f);
        const auto [differing, first] = compare(expected, actual);
        EXPECT_EQ(differing, 0) << "first at sample " << first;
    }
}

// The same for every oscillator kind. Kinds whose sound rests on random draws (swarm phases, grain gates,
// noise) cannot repeat a fresh processor's draws: each instance takes new seeds, and a clear leaves the
// generators running. Two fresh processors differ there too, so those are held to a finite sound whose
// level is within a factor of four of a fresh one's.
TEST(RandomAutomation, EveryOscillatorKindIsLeftAsFreshByResetAndPreparation)
{
    const std::set<std::string> drawing{"Supersine", "Supersaw", "Supersquare", "Superliminal",
                                        "Pulsar",    "Noise",    "Dust",        "Crackle"};
    for (int kind = 0; kind < ZeziOscillatorBank::numModes; ++kind)
        for (const int a : {0, 2})
        {
            const std::string name = ZeziOscillatorBank::getModeName(kind);
            const auto& action = hostActions[a];
            SCOPED_TRACE(name + ", " + action.name);
            ZeziAudioProcessor used;
            useThenAct(used, 2, kind, action);
            const auto expected = renderFresh(kind, action.offline);
            const auto actual = renderNote(used);
            const float loudest = expected.getMagnitude(0, expected.getNumSamples());
            ASSERT_GT(loudest, 0.001f);
            const bool draws = drawing.contains(name);
            ASSERT_EQ(compare(expected, renderFresh(kind, action.offline)).first > 0, draws)
                << "two fresh processors differ exactly for the kinds that draw";
            if (!draws)
            {
                const auto [differing, first] = compare(expected, actual);
                EXPECT_EQ(differing, 0) << "first at sample " << first;
                continue;
            }
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < actual.getNumSamples(); ++i)
                    ASSERT_TRUE(std::isfinite(actual.getSample(ch, i))) << "at sample " << i;
            // Levels, not peaks: random phases move the peaks of a swarm by half, and sparse crackles the level.
            const float level = rmsOf(expected), heard = rmsOf(actual);
            EXPECT_GT(heard, level * 0.25f);
            EXPECT_LT(heard, level * 4.0f);
        }
}
