/*
 * Converts the knob's travel to a rate on a square curve and back through its root; the default
 * 0.2 gives 1 + 499 * 0.04 = 20.96.
 */
#include "QMParameterGranulatorRate.h"

#include <cmath>

namespace
{
constexpr float slowest = 1.0f;
constexpr float span = 499.0f;
float rate(float x)
{
    return slowest + span * x * x;
}
float position(float r)
{
    // Rates below slowest are held at position 0, since the root of a negative number is NaN.
    return std::sqrt(juce::jmax(0.0f, r - slowest) / span);
}
} // namespace

QMParameterGranulatorRate::QMParameterGranulatorRate() : QMParameter("Rate", 0.2f, rate, position, "", "Rate")
{
    shortName = "Rate";
}

juce::String QMParameterGranulatorRate::getText(float x, int) const
{
    return formatFrequencyText(convertFrom0to1(x));
}
