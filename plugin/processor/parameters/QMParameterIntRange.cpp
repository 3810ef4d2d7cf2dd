/*
 * Spreads a range of whole numbers evenly over 0..1 and rounds on the way out, so the position
 * moves continuously while the value steps. The range is checked before any conversion divides by
 * its span.
 */
#include "QMParameterIntRange.h"

#include "QMValueMaps.h"

#include <cmath>
#include <stdexcept>

namespace
{
int checkedSpan(int minimum, int maximum)
{
    if (maximum <= minimum)
        throw std::invalid_argument("QMParameterIntRange: the maximum must exceed the minimum");
    return maximum - minimum;
}
} // namespace

QMParameterIntRange::QMParameterIntRange(const juce::String& name, int minimumValue, int maximumValue,
                                         int defaultInt, const juce::String& key)
    : QMParameter(name), minimum(minimumValue), maximum(maximumValue),
      span(checkedSpan(minimumValue, maximumValue))
{
    shortName = name;
    xmlKey = xmlKeyFor(key, name);
    from0to1 = mapPassThrough;
    to0to1 = mapPassThrough;
    // In a range of 1..5 a default of 2 is stored as (2 - 1) / 4 = 0.25.
    defaultValue = (float)(defaultInt - minimum) / (float)span;
    randomMinimum = 0.1f;
    randomMaximum = 0.9f;
    setNormalisedValue(defaultValue, true);
    // The virtual conversion resolves to this class here and needs minimum and span, which the
    // initialiser list has already set.
    setScaledValue(convertFrom0to1(defaultValue), false);
}

float QMParameterIntRange::convertFrom0to1(float x) const
{
    // In 1..5, x = 0.4 gives 4 * 0.4 + 1 = 2.6 and so 3. Because of the rounding, the two end
    // values get half as much travel as the inner ones.
    return std::round((float)span * x + (float)minimum);
}

float QMParameterIntRange::convertTo0to1(float v) const
{
    return (v - (float)minimum) / (float)span;
}

juce::String QMParameterIntRange::getText(float x, int) const
{
    return formatTruncated(convertFrom0to1(x));
}
