#pragma once

#include "QMTimeParameters.h"

/** Seconds on a pair of maps whose typed text may name its unit: "250 ms", "1.5 s", or a bare number in
    the kind's own unit. */
class QMParameterTypedSeconds : public QMParameterSeconds
{
public:
    QMParameterTypedSeconds(const juce::String& name, float defaultValue, MapFunction from0to1,
                            MapFunction to0to1, bool bareNumbersInMilliseconds);

    float textToScaledValue(const juce::String& text) const override;

    /** The seconds a typed time names; a bare number counts in milliseconds when asked. */
    static float secondsFromText(const juce::String& text, bool bareNumbersInMilliseconds);

private:
    bool bareMilliseconds;
};
