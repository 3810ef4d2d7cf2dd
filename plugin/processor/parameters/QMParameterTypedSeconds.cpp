/*
 * Reads a typed time into seconds by looking for a unit after the number. The parser is static, so
 * parameters of other kinds can share it.
 */
#include "QMParameterTypedSeconds.h"

QMParameterTypedSeconds::QMParameterTypedSeconds(const juce::String& name, float defaultValue,
                                                 MapFunction from, MapFunction to,
                                                 bool bareNumbersInMilliseconds)
    : QMParameterSeconds(name, defaultValue, from, to), bareMilliseconds(bareNumbersInMilliseconds)
{
}

float QMParameterTypedSeconds::textToScaledValue(const juce::String& text) const
{
    return secondsFromText(text, bareMilliseconds);
}

float QMParameterTypedSeconds::secondsFromText(const juce::String& text, bool bareNumbersInMilliseconds)
{
    // Text without a leading number reads as 0.
    const float v = text.getFloatValue();
    const auto lower = text.toLowerCase();
    // Must come before the test for 's', which "250 ms" would also pass and then count as 250
    // seconds.
    if (lower.contains("ms"))
        return v / 1000.0f;
    if (lower.containsChar('s'))
        return v;
    return bareNumbersInMilliseconds ? v / 1000.0f : v;
}
