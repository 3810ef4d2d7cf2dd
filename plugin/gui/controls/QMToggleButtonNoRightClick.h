#pragma once

#include "gui/controls/QMNoRightClick.h"

// A toggle button that ignores the right mouse button.
class QMToggleButtonNoRightClick : public QMNoRightClick<juce::ToggleButton>
{
public:
    explicit QMToggleButtonNoRightClick(const juce::String& name = {})
        : QMNoRightClick<juce::ToggleButton>(name)
    {
    }
};
