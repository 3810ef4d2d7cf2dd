#pragma once

#include "PluginFixture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace zezi::e2e
{
/** The plug-in fixture for tests that play MIDI: each test starts from the state the suite's plug-in had
    when it was loaded, with chosen root attributes changed (global settings, parameters by XML key), and
    each render starts from silence and ends only once its voices have died away. */
class HostNoteFixture : public PluginFixture
{
public:
    static void SetUpTestSuite()
    {
        PluginFixture::SetUpTestSuite();
        initialState = host().saveState();
        // A new instance bends 2 semitones while its MIDI Input shows 12; a loaded state applies what the
        // MIDI Input saved, so the suites' first state keeps the new instance's 2 (item 3) each way.
        if (auto* modulation = initialState->getChildByName("modulation"))
            if (auto* mods = modulation->getChildByName("mods"))
                for (auto* mod : mods->getChildIterator())
                    if (auto* settings = mod->getChildByName("midiSettings"))
                    {
                        settings->setAttribute("pbUp", "3");
                        settings->setAttribute("pbDown", "3");
                    }
    }

    static void TearDownTestSuite()
    {
        initialState.reset();
        PluginFixture::TearDownTestSuite();
    }

    struct Event
    {
        double seconds;
        juce::MidiMessage message;
    };
    using Attributes = std::vector<std::pair<juce::String, juce::String>>;

protected:
    // A sine on oscillator 1, for exact pitch measurements.
    static Attributes sine() { return {{"Osc1Ctrl1", "0"}, {"Osc1Ctrl2", "0"}}; }

    void SetUp() override { applyState({}); }

    // Picks a choice by its text as a host's generic editor does: the plug-in parses typed text as a
    // number only, so the host offers the texts it reads for the items' values (i / (items - 1)).
    void selectItem(const juce::String& name, const juce::String& text, int items)
    {
        auto& p = host().parameter(name);
        for (int i = 0; i < items; ++i)
        {
            const float v = static_cast<float>(i) / static_cast<float>(items - 1);
            if (p.getText(v, 64) == text)
            {
                setParameter(name, v);
                ASSERT_EQ(p.getCurrentValueAsText(), text);
                return;
            }
        }
        FAIL() << "no item of " << name << " reads " << text;
    }

    /** Loads the suite's first state with these attributes changed; returns the state that results. */
    std::unique_ptr<juce::XmlElement> applyState(const Attributes& attributes)
    {
        auto xml = std::make_unique<juce::XmlElement>(*initialState);
        for (const auto& [key, value] : attributes)
            xml->setAttribute(key, value);
        return loadState(*xml);
    }

    /** Renders `seconds` of a fresh render with the events, and returns them. Notes still held and bends
        are ended at `seconds`, and the render runs on until their release is over, so that every render
        starts from silence and the centre bend. */
    juce::AudioBuffer<float> play(double seconds, const std::vector<Event>& events, double rate = 48000.0,
                                  int blockSize = 480, bool offline = false)
    {
        auto& s = startSession(rate, blockSize, offline);
        const auto at = [&](double t)
        {
            return static_cast<juce::int64>(std::llround(t * rate));
        };
        std::map<std::pair<int, int>, int> held; // (channel, note) -> notes on minus notes off
        for (const auto& e : events)
        {
            s.schedule(e.message, at(e.seconds));
            const auto key = std::make_pair(e.message.getChannel(), e.message.getNoteNumber());
            if (e.message.isNoteOn())
                ++held[key];
            else if (e.message.isNoteOff())
                --held[key];
        }
        for (const auto& [key, count] : held)
            for (int i = 0; i < count; ++i)
                s.schedule(juce::MidiMessage::noteOff(key.first, key.second), at(seconds));
        for (int channel = 1; channel <= 16; ++channel)
            s.schedule(juce::MidiMessage::pitchWheel(channel, 8192), at(seconds));

        const int blocks = static_cast<int>(std::ceil(seconds * rate / blockSize));
        auto audio = renderBlocks(blocks);
        renderBlocks(static_cast<int>(std::ceil(tailSeconds * rate / blockSize)));
        return audio;
    }

    static juce::MidiMessage on(int channel, int note, int velocity = 100)
    {
        return juce::MidiMessage::noteOn(channel, note, static_cast<juce::uint8>(velocity));
    }
    static juce::MidiMessage off(int channel, int note) { return juce::MidiMessage::noteOff(channel, note); }

    // The largest magnitude in the first `samples` of each channel, or infinity once a sample is not finite.
    static float loudestOf(const juce::AudioBuffer<float>& block, int samples)
    {
        float loudest = 0.0f;
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int i = 0; i < samples; ++i)
            {
                const float x = block.getSample(ch, i);
                if (!std::isfinite(x))
                    return INFINITY;
                loudest = std::max(loudest, std::fabs(x));
            }
        return loudest;
    }

    // Longer than a voice's release at 1 s (the default release is 2.5 s: a fresh session starts from
    // silence all the same).
    static constexpr double tailSeconds = 1.5;

    inline static std::unique_ptr<juce::XmlElement> initialState;
};
} // namespace zezi::e2e
