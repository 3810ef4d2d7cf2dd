/*
 * Sets the bounds for randomising on a parameter and returns the same pointer, so that a knob's
 * parameter can be built within one call.
 */
#include "effects/types/RandomRange.h"

#include "processor/parameters/QMMixParameters.h"

QMParameter* withRandomRange(QMParameter* parameter, float lowest, float highest)
{
    parameter->randomMinimum = lowest;
    parameter->randomMaximum = highest;
    return parameter;
}

QMParameter* percentParameter(const char* name, float defaultValue, float lowest, float highest)
{
    return withRandomRange(new QMParameterPercent(name, defaultValue, name), lowest, highest);
}
