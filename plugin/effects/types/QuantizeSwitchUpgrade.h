#pragma once

#include <juce_core/juce_core.h>

class QMParameterComboBox;

// Older versions saved an on/off "Q" button where the Scale selector now is. Translates it for an
// element of the given type: 0 selects "No Quantization", 1 "Chromatic", anything else changes nothing.
// Returns whether the scale was set.
bool upgradeQuantizeSwitch(const juce::XmlElement& element, const juce::String& typeId,
                           QMParameterComboBox& scale);
