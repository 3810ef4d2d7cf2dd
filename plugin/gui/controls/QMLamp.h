#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A component with an on/off state.
class QMLamp : public juce::Component
{
public:
    static constexpr int initialSize = 40;

    QMLamp() { setSize(initialSize, initialSize); }
    void resized() override {}

    bool on = false;
};
