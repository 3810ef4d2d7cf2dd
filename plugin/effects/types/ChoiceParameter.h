#pragma once

#include <juce_core/juce_core.h>

class QMParameterComboBox;

// A choice parameter over the given items for a radio combo the effect lays out itself.
QMParameterComboBox* makeChoiceParameter(const juce::String& name, const juce::String& xmlKey,
                                         const juce::StringArray& items, float defaultValue);
