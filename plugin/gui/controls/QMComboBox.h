#pragma once

#include "gui/controls/QMParamControl.h"

// A combo box bound to a choice parameter.
class QMComboBox : public juce::ComboBox, public QMParamControl
{
public:
    explicit QMComboBox(const juce::String& name = {}) : juce::ComboBox(name), QMParamControl(this) {}
};
