/*
 * Makes a pre-delay parameter from a cubic curve and its inverse, starting at zero delay.
 */
#include "effects/types/ReverbPreDelay.h"

#include "processor/parameters/QMParameterTypedSeconds.h"

#include <cmath>

namespace
{
constexpr float longest = 0.5f;
float seconds(float x)
{
    return longest * x * x * x;
}
float position(float s)
{
    return std::cbrt(juce::jmax(0.0f, s) / longest);
}
} // namespace

QMParameter* makePreDelayParameter()
{
    auto* p = new QMParameterTypedSeconds("PREDELAY", 0.0f, seconds, position, true);
    p->randomMinimum = 0.0f;
    // Keeps randomised pre-delays short: 0.5 * 0.25^3 is about 7.8 ms.
    p->randomMaximum = 0.25f;
    return p;
}
