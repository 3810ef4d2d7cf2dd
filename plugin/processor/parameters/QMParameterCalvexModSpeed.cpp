/*
 * Maps the normalised value to a rate by a square law and shows it as frequency text.
 */
#include "QMParameterCalvexModSpeed.h"

#include <cmath>

namespace
{
constexpr float maximumHz = 40.0f;
float rate(float x)
{
    return maximumHz * x * x;
}
float position(float hz)
{
    // Inverts rate: 10 Hz gives sqrt(0.25) = 0.5. Negative input counts as 0, keeping the root
    // real.
    return std::sqrt(juce::jmax(0.0f, hz) / maximumHz);
}
} // namespace

QMParameterCalvexModSpeed::QMParameterCalvexModSpeed()
    : QMParameter("Mod Rate", 0.0f, rate, position, "", "MODRATE")
{
    shortName = "ModRate";
}

juce::String QMParameterCalvexModSpeed::getText(float x, int) const
{
    return formatFrequencyText(convertFrom0to1(x));
}
