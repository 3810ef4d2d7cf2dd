/*
 * Squares the knob's travel into a room size, while the reverse map takes a percentage:
 * roomSize(0.5) is 1 + 299 * 0.25 = 75.75, and fromPercent(50) is 0.5.
 */
#include "QMParameterDeepReverbSize.h"

namespace
{
float roomSize(float x)
{
    return 1.0f + 299.0f * x * x;
}
float fromPercent(float p)
{
    return p / 100.0f;
}
} // namespace

QMParameterDeepReverbSize::QMParameterDeepReverbSize()
    : QMParameter("Size", 0.5f, roomSize, fromPercent, "", "SIZE")
{
    shortName = "Size";
    randomMinimum = 0.1f;
    randomMaximum = 0.9f;
}

juce::String QMParameterDeepReverbSize::getText(float x, int) const
{
    return formatPercentText(x);
}
