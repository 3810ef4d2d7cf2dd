#include "QMParameterZeziUnison.h"

#include "QMValueMaps.h"
#include "ValueChangeMark.h"

QMParameterZeziUnison::QMParameterZeziUnison(const juce::String& name, const juce::String& key)
    : QMParameterPercent(name, 0.0f, key)
{
    unitLabel = "%";
    numSteps = continuousSteps;
    from0to1 = mapSquare;
    to0to1 = unmapPercent;
    storeNormalisedValue(0.0f);
    storeScaledValue(0.0f);
    ValueChangeMark::raise();
    // The key is kept as given: no "xml" stand-in here.
    xmlKey = key;
    defaultValue = 0.0f;
}
