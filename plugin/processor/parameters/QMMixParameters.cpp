/*
 * Gives shares, pan, width, resonance and sample-rate reduction their scaled values and display
 * texts. Each constructor passes a forward map for the scaled value and a reverse map for entered
 * numbers; the two can use different units, so they need not be inverses. The texts are worked out
 * from the normalised position itself. Pan also parses its own text, because the side is given by
 * a letter.
 */
#include "QMMixParameters.h"

#include "QMValueMaps.h"

#include <cmath>

//==================================================================================================
QMParameterPercent::QMParameterPercent(const juce::String& name, float defaultValue, const juce::String& key)
    : QMParameter(name, defaultValue, mapPassThrough, unmapPercent, "%", key)
{
    shortName = {};
    randomMinimum = 0.0f;
    randomMaximum = 1.0f;
}

juce::String QMParameterPercent::getText(float x, int) const
{
    return formatPercentText(x);
}

QMParameterDryWet::QMParameterDryWet(float defaultValue)
    : QMParameterPercent("Dry/Wet", defaultValue, "DryWet")
{
    // Runs after the QMParameterPercent constructor and so replaces the unit and random range set
    // there.
    unitLabel = "% Wet";
    randomMinimum = 0.6f;
    randomMaximum = 1.0f;
}

//==================================================================================================
QMParameterPercentBipolar::QMParameterPercentBipolar(const juce::String& name, float defaultValue,
                                                     const juce::String& key)
    : QMParameter(name, defaultValue, mapBipolar, unmapBipolarPercent, "%", key)
{
    shortName = xmlKey;
    randomMinimum = 0.0f;
    randomMaximum = 1.0f;
}

juce::String QMParameterPercentBipolar::getText(float x, int) const
{
    // Position 0.375 gives 100 * (0.75 - 1) = -25.
    return formatFixed(100.0f * (2.0f * x - 1.0f), 1) + "%";
}

//==================================================================================================
QMParameterPan::QMParameterPan(const juce::String& name, const juce::String& key)
    : QMParameter(name, 0.5f, mapBipolar, mapPassThrough, "%", key)
{
    shortName = xmlKey;
    randomMinimum = 0.25f;
    randomMaximum = 0.75f;
}

juce::String QMParameterPan::getText(float x, int) const
{
    // Positions from 0.494 to 0.506 read "Center", which hides offsets of up to about 1.2 percent.
    if (x > 0.506f)
        return formatTruncated(100.0f * (2.0f * x - 1.0f)) + "% R";
    // The letter carries the side, so the sign is dropped: 0.25 reads "50% L".
    if (x < 0.494f)
        return formatTruncated(100.0f * std::abs(2.0f * x - 1.0f)) + "% L";
    return "Center";
}

float QMParameterPan::textToScaledValue(const juce::String& text) const
{
    const float v = text.getFloatValue();
    const auto lower = text.toLowerCase();
    // "center" itself holds an "r", so it is tested before the right-hand case; a number beside it
    // is ignored.
    if (lower.contains("center"))
        return 0.5f;
    // Half the range stands for 100 percent, hence the 200: "30% R" gives 0.65.
    if (lower.containsChar('r'))
        return 0.5f + v / 200.0f;
    // Without a side letter the sign decides: -50 gives (-0.5 + 1) / 2 = 0.25, the same as "50%
    // L".
    if (!lower.containsChar('l'))
        return (v / 100.0f + 1.0f) / 2.0f;
    return 0.5f - v / 200.0f;
}

//==================================================================================================
QMParameterStereoWidth::QMParameterStereoWidth()
    : QMParameter("Stereo Width", 0.5f, mapPassThrough, unmapWidthPercent, "%", "Stereo")
{
    shortName = "Width";
    randomMinimum = 0.0f;
    randomMaximum = 1.0f;
}

juce::String QMParameterStereoWidth::getText(float x, int) const
{
    // The doubling exists only in the text, since the scaled value is the position itself: 0.5
    // reads "100%".
    return formatTruncated(200.0f * x) + "%";
}

//==================================================================================================
QMParameterResonance::QMParameterResonance(const juce::String& name, float defaultValue,
                                           const juce::String& key)
    : QMParameter(name, defaultValue, mapResonance, unmapPercent, "%", key)
{
    shortName = xmlKey;
    randomMinimum = 0.0f;
    randomMaximum = 0.6f;
}

juce::String QMParameterResonance::getText(float x, int) const
{
    // Shows the knob's travel, not the mapped resonance, which matches the percent-based reverse
    // map.
    return formatPercentText(x);
}

//==================================================================================================
QMParameterSampleRate::QMParameterSampleRate()
    : QMParameter("Sample Rate", 1.0f, mapFractionFloor, unmapPercent, "%", "SampleRate")
{
    shortName = "SampRate";
    randomMinimum = 0.25f;
    randomMaximum = 1.0f;
}

juce::String QMParameterSampleRate::getText(float x, int) const
{
    if (x == 1.0f)
        return "100%";
    // The floor keeps the text at "1.0%" for positions below 0.01, including 0.
    return formatFixed(100.0f * std::max(0.01f, x), 1) + "%";
}
