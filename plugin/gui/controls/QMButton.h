#pragma once

#include "gui/controls/QMParamControl.h"

class PinComponent;

// A toggle button bound to a parameter.
class QMButton : public juce::ToggleButton, public QMParamControl
{
public:
    explicit QMButton(const juce::String& name = {}) : juce::ToggleButton(name), QMParamControl(this) {}

    void addCompanion(PinComponent* pin, bool keepOnly = false)
    {
        juce::ignoreUnused(keepOnly);
        companion = pin;
    }
    PinComponent* getCompanion() const noexcept { return companion; }

    PinComponent* companion = nullptr;
};
