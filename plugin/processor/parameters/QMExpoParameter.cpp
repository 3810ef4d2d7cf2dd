/*
 * Maps a normalised position to an exponent from 0.5 to 2, with 0.5 as the linear centre, and
 * converts positions to and from text.
 */
#include "QMExpoParameter.h"

#include <cmath>

QMExpoParameter::QMExpoParameter() : QMParameter("Expo")
{
    shortName = "Expo";
    xmlKey = "Expo";
    displayName = "Exponent";
    unitLabel = "%";
    defaultValue = 0.5f;
    setNormalisedValue(defaultValue, true);
    setScaledValue(convertFrom0to1(defaultValue), false);
}

float QMExpoParameter::convertFrom0to1(float x) const
{
    // The halves differ in slope: 0.25 gives 0.75, while 0.75 gives 1.5.
    const float y = 2.0f * x - 1.0f;
    return y >= 0.0f ? 1.0f + y : 1.0f + y / 2.0f;
}

juce::String QMExpoParameter::getText(float normalised, int) const
{
    const float y = 2.0f * normalised - 1.0f;
    if (y == 0.0f)
        return "Linear";
    return formatTruncated(std::abs(y) * 100.0f) + (y > 0.0f ? "% Exp." : "% Log.");
}

float QMExpoParameter::textToScaledValue(const juce::String& text) const
{
    const auto lower = text.toLowerCase();
    const float n = lower.getFloatValue();
    // Tested first, because "linear" contains both letters looked for below.
    if (lower.contains("linear"))
        return 0.5f;
    if (lower.containsChar('e'))
        return 0.5f + n / 200.0f;
    if (lower.containsChar('l'))
        return 0.5f - n / 200.0f;
    // A bare number keeps its sign: -50 gives 0.25, the same as "50% Log."
    return (n / 100.0f + 1.0f) / 2.0f;
}
