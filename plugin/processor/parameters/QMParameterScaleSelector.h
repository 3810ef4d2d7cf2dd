#pragma once

// The combo box of the 26 quantizer scales; it starts at "Chromatic". The processor passes the selected
// index on to the pitch parameters that snap to it.

#include "QMParameterComboBox.h"

class QMParameterScaleSelector : public QMParameterComboBox
{
public:
    static constexpr int numScales = 26;

    QMParameterScaleSelector(const juce::String& name, const juce::String& xmlKey);

    /** The scale's name for index 0..25; an empty text outside that range. */
    static juce::String getScaleName(int index);
};
