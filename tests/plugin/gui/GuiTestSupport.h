#pragma once

#include "processor/ZeziAudioProcessor.h"
#include "support/MouseEvents.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

// What a host hears from a parameter: gestures and value notifications, in order.
struct ParameterRecorder : juce::AudioProcessorParameter::Listener
{
    explicit ParameterRecorder(juce::AudioProcessorParameter& p) : parameter(p)
    {
        parameter.addListener(this);
    }
    ~ParameterRecorder() override { parameter.removeListener(this); }

    void parameterValueChanged(int, float value) override
    {
        events.push_back("value " + juce::String(value, 4).toStdString());
    }
    void parameterGestureChanged(int, bool starting) override
    {
        events.push_back(starting ? "begin" : "end");
    }

    juce::AudioProcessorParameter& parameter;
    std::vector<std::string> events;
};

inline std::string valueEvent(float v)
{
    return "value " + juce::String(v, 4).toStdString();
}

// What the host sees of one pulse of "StateChanged": 1 then 0, inside one gesture.
inline std::vector<std::string> statePulseEvents()
{
    return {"begin", valueEvent(1.0f), valueEvent(0.0f), "end"};
}

// A mouse event on a component, as JUCE would deliver it, without a window.
inline juce::MouseEvent mouseEventOn(juce::Component& c, juce::ModifierKeys mods,
                                     juce::Point<float> at = {2.0f, 2.0f})
{
    return syntheticMouseEvent(c, at, mods);
}

inline juce::ModifierKeys rightButton()
{
    return juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
}

inline juce::ModifierKeys leftButton()
{
    return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
}
