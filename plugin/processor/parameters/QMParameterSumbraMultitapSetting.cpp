/*
 * Bends the knob's travel with a cubic curve that is flat around the centre, giving fine control
 * near a factor of 1. factorFor and normalisedFor undo each other, and the two free functions hand
 * them to the base as its maps.
 */
#include "QMParameterSumbraMultitapSetting.h"

#include <cmath>

namespace
{
constexpr float centre = 0.5f;
float fromNormalised(float x)
{
    return QMParameterSumbraMultitapSetting::factorFor(x);
}
float toNormalised(float factor)
{
    return QMParameterSumbraMultitapSetting::normalisedFor(factor);
}
} // namespace

QMParameterSumbraMultitapSetting::QMParameterSumbraMultitapSetting(const juce::String& name,
                                                                   const juce::String& key)
    : QMParameter(name, centre, fromNormalised, toNormalised, "", key)
{
    shortName = key;
    randomMinimum = 0.2f;
    randomMaximum = 0.8f;
}

float QMParameterSumbraMultitapSetting::factorFor(float x)
{
    const float s = 2.0f * x - 1.0f;
    const float y = s * s * s;
    // The lower half is halved so that it ends at 0.5: x = 0.75 gives y = 0.125 and 1.125, while x
    // = 0.25 gives y = -0.125 and 0.9375.
    return y >= 0.0f ? 1.0f + y : 1.0f + y / 2.0f;
}

float QMParameterSumbraMultitapSetting::normalisedFor(float factor)
{
    const float p = factor * 100.0f;
    if (p == 100.0f)
        return centre;
    // The divisors undo the two slopes of factorFor: 0.9375 gives -6.25 / 50 = -0.125, whose cube
    // root -0.5 leads back to 0.25. std::cbrt accepts negative numbers, where std::pow with a
    // fractional exponent would give NaN.
    const float b = p < 100.0f ? (p - 100.0f) / 50.0f : (p - 100.0f) / 100.0f;
    return (std::cbrt(b) + 1.0f) / 2.0f;
}

juce::String QMParameterSumbraMultitapSetting::getText(float x, int maximumStringLength) const
{
    // A negative length counts as 0 and gives an empty text.
    return (formatFixed(factorFor(x) * 100.0, 1) + "%").substring(0, juce::jmax(0, maximumStringLength));
}

float QMParameterSumbraMultitapSetting::textToScaledValue(const juce::String& text) const
{
    return text.getFloatValue() / 100.0f;
}
