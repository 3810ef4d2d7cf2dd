#pragma once

#include "gui/controls/QMParamControl.h"

class PinComponent;

// An image button bound to a parameter.
class QMSVGButton : public juce::DrawableButton, public QMParamControl
{
public:
    explicit QMSVGButton(const juce::String& name = {})
        : juce::DrawableButton(name, juce::DrawableButton::ImageOnButtonBackground), QMParamControl(this)
    {
        setClickingTogglesState(true);
    }

    PinComponent* companion = nullptr;
};
