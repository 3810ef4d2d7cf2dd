/*
 * Everything is set in the constructor: one map serves both directions, and the normalised value
 * starts at the default, 0.
 */
#include "QMDummyParameter.h"

#include "QMValueMaps.h"

QMDummyParameter::QMDummyParameter() : QMParameter("StateChanged")
{
    xmlKey = "dummy";
    from0to1 = mapPassThrough;
    to0to1 = mapPassThrough;
    defaultValue = 0.0f;
    notAutomatable = true;
    randomizable = false;
    lockable = false;
    excludedFromPresets = true;
    setNormalisedValue(0.0f, true);
    setScaledValue(convertFrom0to1(0.0f), false);
}
