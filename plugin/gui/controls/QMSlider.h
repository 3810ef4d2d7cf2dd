#pragma once

#include "gui/controls/QMParamControl.h"

class PinComponent;

// A slider bound to a parameter's normalised value.
class QMSlider : public juce::Slider, public QMParamControl
{
public:
    explicit QMSlider(const juce::String& name = {}) : juce::Slider(name), QMParamControl(this) {}

    void addCompanion(PinComponent* pin) { companion = pin; }
    PinComponent* getCompanion() const noexcept { return companion; }

    void setDisplayFlag(bool shouldShow)
    {
        if (displayFlag != shouldShow)
        {
            displayFlag = shouldShow;
            repaint();
        }
    }
    bool getDisplayFlag() const noexcept { return displayFlag; }

    PinComponent* companion = nullptr;
    bool displayFlag = false;
    int lockIndicatorX = -1;
    int lockIndicatorY = -1;
};
