/*
 * Implements a two-state parameter on top of the base class's storage and notification. The
 * normalised value may lie anywhere in 0..1, and rounding decides which state it shows. Under
 * modulation the base class passes the offset value to getProcessingValue, which looks at the
 * direction of the offset instead of its size.
 */
#include "QMParameterBoolean.h"

#include "QMValueMaps.h"

#include <cmath>

QMParameterBoolean::QMParameterBoolean(const juce::String& name, float defaultNormalised,
                                       const juce::String& kind, const juce::String& key)
    : QMParameter(name)
{
    unitLabel = {};
    textKind = kind;
    setTextsForKind(kind);
    from0to1 = mapRound;
    to0to1 = mapPassThrough;

    // As the general constructor: the second call puts the scaled value right when the default is 0.
    setNormalisedValue(defaultNormalised, true);
    setScaledValue(convertFrom0to1(defaultNormalised), false);

    numSteps = 2;
    xmlKey = xmlKeyFor(key, name);
    shortName = xmlKey;
    defaultValue = defaultNormalised;
    minimumDecibels = -120.0f;
}

QMParameterBoolean::~QMParameterBoolean() = default;

void QMParameterBoolean::setTextsForKind(const juce::String& kind)
{
    if (kind == "active")
    {
        offText = "Inactive";
        onText = "Active";
    }
    else if (kind == "true")
    {
        offText = "False";
        onText = "True";
    }
    else if (kind == "on")
    {
        offText = "Off";
        onText = "On";
    }
    else
    {
        offText = "Disabled";
        onText = "Enabled";
    }
}

juce::String QMParameterBoolean::getText(float x, int) const
{
    // std::round takes halves away from zero, so 0.5 already reads as on and 0.49 as off.
    return std::round(x) < 0.00001f ? offText : onText;
}

float QMParameterBoolean::getProcessingValue(float x) const
{
    // With 0 stored, an offset value of 0.1 gives 1; with 1 stored, 0.8 gives 0. Equality arises
    // when clamping cancelled the offset, and the stored state then stands.
    const float stored = getValue();
    if (x > stored)
        return 1.0f;
    if (x < stored)
        return 0.0f;
    return std::round(x);
}

void QMParameterBoolean::randomize()
{
    // Unlike the base version, this one does not test separatelyRandomized.
    if (isLocked() || !randomizable)
        return;

    const float u = random.nextUniform();
    // The range shifts the odds: a draw of 0.4 gives 0 over 0..1, but over 0.25..1 it becomes 0.55
    // and rounds to 1.
    const float v = juce::jlimit(0.0f, 1.0f, std::round(randomMinimum + (randomMaximum - randomMinimum) * u));
    setValue(v);
    notifyHostIfAutomatable(v);
}
