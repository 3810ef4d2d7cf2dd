/*
 * Converts travel to seconds on a square curve and back, with typed text going through the shared
 * seconds parser; the default 0.314 gives 0.002 + 0.998 * 0.0986, about 0.1 s.
 */
#include "QMParameterGranulatorSize.h"

#include "QMParameterTypedSeconds.h"

#include <cmath>

namespace
{
constexpr float shortest = 0.002f;
constexpr float span = 0.998f;
float seconds(float x)
{
    return shortest + span * x * x;
}
float position(float s)
{
    return std::sqrt(juce::jmax(0.0f, s - shortest) / span);
}
} // namespace

QMParameterGranulatorSize::QMParameterGranulatorSize()
    : QMParameter("Grain Size", 0.314f, seconds, position, "", "Length")
{
    shortName = "Gr. Size";
}

juce::String QMParameterGranulatorSize::getText(float x, int) const
{
    return formatTimeText(convertFrom0to1(x));
}

float QMParameterGranulatorSize::textToScaledValue(const juce::String& text) const
{
    // With true, "50" and "50 ms" both give 0.05, while "0.05 s" is taken as it stands.
    return QMParameterTypedSeconds::secondsFromText(text, true);
}
