#pragma once

#include "gui/controls/QMComboBox.h"

// A combo box drawn as a small round icon; its text label stays hidden.
class QMRoundSVGComboBox : public QMComboBox
{
public:
    explicit QMRoundSVGComboBox(const juce::String& name = {}) : QMComboBox(name) {}
};
