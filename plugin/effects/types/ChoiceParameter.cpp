/*
 * Makes a combo-box parameter with one text per choice, indexed from 0 as in the string array, and
 * returns a raw pointer whose ownership the caller must settle.
 */
#include "effects/types/ChoiceParameter.h"

#include "processor/parameters/QMParameterComboBox.h"

QMParameterComboBox* makeChoiceParameter(const juce::String& name, const juce::String& xmlKey,
                                         const juce::StringArray& items, float defaultValue)
{
    auto* parameter = new QMParameterComboBox(name, defaultValue, items.size(), xmlKey);
    for (int i = 0; i < items.size(); ++i)
        parameter->setItemText(i, items[i]);
    parameter->setValue(defaultValue);
    return parameter;
}
