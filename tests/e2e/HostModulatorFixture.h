#pragma once

// States with chosen modulator frames and cables, and the modulation value read back from a render: a frame
// cabled to "OutGain" moves the output gain, and the level over that of a reference render gives the value.
#include "HostNoteFixture.h"

#include <cmath>
#include <vector>

namespace zezi::e2e
{
class HostModulatorFixture : public HostNoteFixture
{
protected:
    static constexpr double rate = 48000.0;
    // "OutGain" at which the gain is 1: the gain is (x / 0.7)^3 of the modulated value x.
    static constexpr double unityGain = 0.7;

    static juce::XmlElement* frameElement(juce::XmlElement& state, int index)
    {
        auto* mods = state.getChildByName("modulation")->getChildByName("mods");
        return mods != nullptr ? mods->getChildElement(index) : nullptr;
    }
    // Sets (or adds) a control entry of a saved frame by its XML key.
    static void setControl(juce::XmlElement& frame, const char* list, const char* entryTag, const char* key,
                           double value)
    {
        auto* entries = frame.getChildByName(list);
        if (entries == nullptr)
            entries = frame.createNewChildElement(list);
        auto* entry = entries->getChildByAttribute("name", key);
        if (entry == nullptr)
        {
            entry = entries->createNewChildElement(entryTag);
            entry->setAttribute("name", key);
        }
        entry->setAttribute("value", value);
    }
    static void slider(juce::XmlElement& frame, const char* key, double value)
    {
        setControl(frame, "sliders", "slider", key, value);
    }
    static void button(juce::XmlElement& frame, const char* key, double value)
    {
        setControl(frame, "buttons", "button", key, value);
    }
    static juce::XmlElement* connections(juce::XmlElement& state)
    {
        auto* modulation = state.getChildByName("modulation");
        auto* list = modulation->getChildByName("connections");
        return list != nullptr ? list : modulation->createNewChildElement("connections");
    }
    static juce::XmlElement& addConnection(juce::XmlElement& state, const char* target, int frame, int output)
    {
        auto* list = connections(state);
        auto* c = list->createNewChildElement("connection_" + juce::String(list->getNumChildElements()));
        c->setAttribute("parameterXMLName", target);
        c->setAttribute("modIndex", frame);
        c->setAttribute("outIndex", output);
        return *c;
    }
    static void cableToOutGain(juce::XmlElement& state, int frame, int output)
    {
        addConnection(state, "OutGain", frame, output);
    }
    // A cable from a frame's output into an input pin of another frame.
    static void cableToInput(juce::XmlElement& state, int frame, int output, int targetFrame, const char* pin)
    {
        auto& c = addConnection(state, pin, frame, output);
        c.setAttribute("modulationParameterInput", 1);
        c.setAttribute("inputModIndex", targetFrame);
    }
    // The first state with a sine on oscillator 1, the same start phases in every render (so two renders
    // compare window by window), and no cables.
    static juce::XmlElement sineState()
    {
        juce::XmlElement state(*initialState);
        for (const auto& [key, value] : sine())
            state.setAttribute(key, value);
        state.setAttribute("RandUniPhz", "0");
        state.getChildByName("modulation")->deleteAllChildElementsWithTagName("connections");
        return state;
    }
    // Frame `index` replaced by a new frame of `type` (frames are added up to it when the row is shorter).
    static juce::XmlElement& putFrame(juce::XmlElement& state, int index, const char* type)
    {
        auto* mods = state.getChildByName("modulation")->getChildByName("mods");
        while (mods->getNumChildElements() <= index)
            mods->createNewChildElement("mod_" + juce::String(mods->getNumChildElements()))
                ->setAttribute("type", "sine");
        auto* fresh = new juce::XmlElement("mod_" + juce::String(index));
        fresh->setAttribute("type", type);
        mods->replaceChildElement(mods->getChildElement(index), fresh);
        setOutputs(*fresh, 1, 1.0);
        return *fresh;
    }
    // The frame's output sockets: socket i carries the modulator's output i at depth `depth`.
    static void setOutputs(juce::XmlElement& frame, int count, double depth)
    {
        frame.deleteAllChildElementsWithTagName("outputs");
        auto* outputs = frame.createNewChildElement("outputs");
        for (int i = 0; i < count; ++i)
        {
            auto* out = outputs->createNewChildElement("out_" + juce::String(i));
            // Saved as the knob's normalised value.
            out->setAttribute("scale", 0.5 * (depth + 1.0));
            out->setAttribute("macroIndex", i);
        }
    }
    // A free-running, unipolar, monophonic clocked frame at full amplitude stepping `stepsPerSecond`.
    static void freeRunning(juce::XmlElement& frame, double stepsPerSecond)
    {
        slider(frame, "FREQ", std::cbrt(stepsPerSecond / 20.0));
        slider(frame, "AMP", 1.0);
        button(frame, "T", 0.0);
        button(frame, "B", 0.0);
        button(frame, "M", 1.0);
    }
    // A sequencer frame's saved pattern and movement.
    static void sequence(juce::XmlElement& frame, const juce::String& values, int movement, int length)
    {
        slider(frame, "LENGTH", (length - 1) / 15.0);
        auto* settings = frame.createNewChildElement("sequencerSettings");
        settings->setAttribute("values", values);
        settings->setAttribute("movementType", movement);
    }
    juce::AudioBuffer<float> render(const juce::XmlElement& state, double seconds)
    {
        loadState(state);
        return play(seconds, {{0.0, on(1, 69)}}, rate, 480);
    }
    /** The modulation value added to "OutGain" (at `base`) in the middle of each of `count` slots of
        `slotSeconds`, from a render against one made at unity gain without the cable. */
    static std::vector<double> valuesPerSlot(const juce::AudioBuffer<float>& audio,
                                             const juce::AudioBuffer<float>& unity, double slotSeconds,
                                             int count, double base)
    {
        const int window = (int)(0.04 * rate);
        std::vector<double> values;
        for (int k = 0; k < count; ++k)
        {
            const int start = (int)((k + 0.5) * slotSeconds * rate) - window / 2;
            const double reference = unity.getRMSLevel(0, start, window);
            const double level = audio.getRMSLevel(0, start, window);
            values.push_back(reference > 0.0 ? unityGain * std::cbrt(level / reference) - base : -1.0e9);
        }
        return values;
    }
};
} // namespace zezi::e2e
