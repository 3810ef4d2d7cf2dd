/*
 * Converts a knob position to a whole waveset count along a squared curve and back, with one pair
 * of functions serving both the base class's conversion pointers and the virtual overrides.
 */
#include "effects/types/QMVeskWavesetSizeParam.h"

#include <cmath>

namespace
{
constexpr float smallest = 2.0f;
constexpr float span = 998.0f;

float mapWavesetCount(float x)
{
    // Squaring gives small counts more of the travel, and the cast drops the fraction: 0.314 gives
    // 998 * 0.0986 = 98.4, so 2 + 98 = 100.
    return smallest + (float)(int)(span * (x * x));
}

float unmapWavesetCount(float count)
{
    // Clamping before the root keeps counts below 2 from giving NaN.
    return std::sqrt(juce::jlimit(0.0f, 1.0f, (count - smallest) / span));
}
} // namespace

QMVeskWavesetSizeParam::QMVeskWavesetSizeParam() : QMParameter("Seq. Size")
{
    shortName = "Seq.Size";
    xmlKey = "SeqSize";
    from0to1 = mapWavesetCount;
    to0to1 = unmapWavesetCount;
    defaultValue = defaultNormalised;
    randomMinimum = 0.0f;
    randomMaximum = 0.4f;
    randomizable = false;
    setNormalisedValue(defaultNormalised, true);
    setScaledValue(convertFrom0to1(defaultNormalised), false);
}

float QMVeskWavesetSizeParam::convertFrom0to1(float x) const
{
    return mapWavesetCount(x);
}

float QMVeskWavesetSizeParam::convertTo0to1(float count) const
{
    return unmapWavesetCount(count);
}

juce::String QMVeskWavesetSizeParam::getText(float x, int) const
{
    return formatTruncated(convertFrom0to1(x));
}
