#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// One cell of the gate grid: a toggle that also shows whether the playhead stands on it.
class StepSeqButton : public juce::ToggleButton
{
public:
    explicit StepSeqButton(const juce::String& name) : juce::ToggleButton(name)
    {
        setClickingTogglesState(true);
    }

    // Any thread: the audio side moves the highlight, the painter reads it.
    std::atomic<bool> currentStepHighlight{false};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StepSeqButton)
};
