/*
 * Builds the macro parameters and appends them to the processor's list. They count from 0 in
 * macroIndex but from 1 in names and keys, so index 0 has the key ModControl1.
 */
#include "QMParameterModulation.h"

#include "QMValueMaps.h"
#include "ValueChangeMark.h"

QMParameterModulation::QMParameterModulation(int index)
    : QMParameter("Macro " + juce::String(index + 1)), macroIndex(index), indexText(juce::String(index + 1))
{
    xmlKey = "ModControl" + indexText;
    shortName = "ModCtrl" + indexText;
    unitLabel = "%";
    numSteps = continuousSteps;
    from0to1 = mapPassThrough;
    to0to1 = unmapPercent;
    defaultValue = 0.0f;
    // Both values are in place before the change mark is raised.
    storeNormalisedValue(0.0f);
    storeScaledValue(0.0f);
    ValueChangeMark::raise();
    randomMinimum = 0.0f;
    randomMaximum = 1.0f;
    randomizable = true;
    lockable = true;
}

QMParameterModulation::~QMParameterModulation() = default;

juce::String QMParameterModulation::getText(float x, int) const
{
    return formatPercentText(x);
}

void createMacroParameters(std::vector<QMParameter*>& parameters)
{
    // Reserving first means the pushes below cannot reallocate, so a newly created parameter
    // cannot be lost to a failed growth of the list.
    parameters.reserve(parameters.size() + QMParameterModulation::numMacros);
    for (int i = 0; i < QMParameterModulation::numMacros; ++i)
        parameters.push_back(new QMParameterModulation(i));
}
