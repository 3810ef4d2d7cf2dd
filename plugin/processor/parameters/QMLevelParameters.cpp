/*
 * Converts knob positions to gains, ratios and decibel levels, and writes them with a precision
 * suited to their size. The constructors give the base class a pair of maps, except for
 * QMVeskGainParam, whose curve depends on a maximum that can change at run time and so is computed
 * in its own overrides. EQ bands hold pointers to each other, used only to show a band's share of
 * the sum. QMParameterDB and QMParameterThreshold share one decibel format.
 */
#include "QMLevelParameters.h"

#include "QMValueMaps.h"

#include <cmath>

//==================================================================================================
QMParameterEQGain::QMParameterEQGain(const juce::String& name, const juce::String& key)
    : QMParameter(name, 0.5f, mapEqGain, mapPassThrough, "", key)
{
    shortName = name;
    randomMinimum = 0.25f;
    randomMaximum = 0.7f;
}

void QMParameterEQGain::setPartnerBands(QMParameterEQGain* first, QMParameterEQGain* second)
{
    // The partners are not owned here and must stay alive as long as the text can be asked for.
    firstPartner.store(first);
    secondPartner.store(second);
}

void QMParameterEQGain::setShareMode(bool shouldShare)
{
    shareMode.store(shouldShare);
}

juce::String QMParameterEQGain::getText(float x, int) const
{
    auto* first = firstPartner.load();
    auto* second = secondPartner.load();
    // The pointers were loaded once into locals, so the test and the later use see the same
    // partner. Both must be set, even with two bands; otherwise the plain gain is shown.
    if (shareMode.load() && first != nullptr && second != nullptr)
    {
        // Shares come from the current modulated positions, not from the x passed in.
        const float own = getModulatedNormalisedValue(false);
        const int bands = bandCount.load();
        if (bands == 3)
        {
            const float sum =
                own + first->getModulatedNormalisedValue(false) + second->getModulatedNormalisedValue(false);
            // Positions 0.5, 0.25 and 0.25 show 50.0% for the first band. With all bands at zero
            // the equal share is shown, which avoids 0 / 0.
            return sum == 0.0f ? juce::String("33.3%") : formatFixed(own / sum * 100.0f, 1) + "%";
        }
        if (bands == 2)
        {
            const float sum = own + first->getModulatedNormalisedValue(false);
            return sum == 0.0f ? juce::String("50%") : formatFixed(own / sum * 100.0f, 1) + "%";
        }
        return "0%";
    }
    return formatFixed(mapEqGain(x), 2) + " x";
}

float QMParameterEQGain::textToScaledValue(const juce::String& text) const
{
    const float v = text.getFloatValue();
    // A typed 40 becomes position 0.4 in share mode; otherwise the number is a gain and is
    // unmapped here. The constructor's reverse map passes values through, so this happens once.
    return shareMode.load() ? v / 100.0f : unmapEqGain(v);
}

//==================================================================================================
QMVeskGainParam::QMVeskGainParam(const juce::String& name, const juce::String& key, float defaultValue)
    : QMParameter(name)
{
    xmlKey = xmlKeyFor(key, name);
    shortName = xmlKey;
    from0to1 = mapPassThrough;
    to0to1 = mapPassThrough;
    this->defaultValue = defaultValue;
    randomMinimum = 0.25f;
    randomMaximum = 0.7f;
    setNormalisedValue(defaultValue, true);
    setScaledValue(convertFrom0to1(defaultValue), false);
}

float QMVeskGainParam::convertFrom0to1(float x) const
{
    // The two pieces meet at gain 1 in the centre, whatever the maximum. With the initial maximum
    // of 16, 0.25 gives 0.25, 0.75 gives 1 + 2 * 15 * 0.25 = 8.5, and 1 gives 16.
    if (x <= 0.5f)
        return 4.0f * (x * x);
    return 1.0f + 2.0f * (getMaximumGain() - 1.0f) * (x - 0.5f);
}

float QMVeskGainParam::convertTo0to1(float v) const
{
    // Picks the piece by gain, as the centre is fixed at 1: 8.5 gives 0.5 + 0.5 * 7.5 / 15 = 0.75.
    // The maximum must differ from 1, being part of the divisor.
    if (v >= 1.0f)
        return 0.5f + 0.5f * (v - 1.0f) / (getMaximumGain() - 1.0f);
    return std::sqrt(v / 4.0f);
}

juce::String QMVeskGainParam::getText(float x, int) const
{
    const float g = convertFrom0to1(x);
    // Position 0.1 is a gain of 0.04, which one decimal would show as zero.
    return formatFixed(g, g < 0.1f ? 2 : 1) + "x";
}

bool QMVeskGainParam::setMaximumGain(float newMaximum)
{
    return maximumGain.exchange(newMaximum) != newMaximum;
}

//==================================================================================================
QMParameterCompressorRatio::QMParameterCompressorRatio()
    : QMParameter("Ratio", 0.0f, mapRatio, unmapRatio, "", "Ratio")
{
    randomMinimum = 0.0f;
    randomMaximum = 0.6f;
}

juce::String QMParameterCompressorRatio::getText(float x, int) const
{
    const float r = mapRatio(x);
    // Decimals drop as the ratio grows: 4 has two, 40 has one and 100 has none.
    if (r == 1.0f)
        return "1";
    if (r < 10.0f)
        return formatFixed(r, 2);
    if (r < 100.0f)
        return formatFixed(r, 1);
    return formatTruncated(r);
}

//==================================================================================================
QMParameterDB::QMParameterDB(const juce::String& name, float defaultValue)
    : QMParameter(name, defaultValue, mapLinearDb90, unmapLinearDb90, "", name)
{
    randomMinimum = 0.3f;
    randomMaximum = 1.0f;
}

juce::String QMParameterDB::getText(float x, int) const
{
    // Only the exact bottom gets this text; the converted level remains the finite one from the
    // map.
    if (x == 0.0f)
        return "-inf dB";
    return decibelLevelText(convertFrom0to1(x));
}

juce::String QMParameterDB::decibelLevelText(float d)
{
    // The limit itself belongs to the coarser side: -9.5 keeps its decimal, -10 does not.
    return (d > -10.0f ? formatFixed(d, 1) : formatTruncated(d)) + " dB";
}

//==================================================================================================
QMParameterThreshold::QMParameterThreshold(float defaultValue, MapFunction from, MapFunction to)
    : QMParameter("Threshold", defaultValue, from, to, "", "Thresh")
{
    shortName = "Thresh";
    randomMinimum = 0.3f;
    randomMaximum = 1.0f;
}

juce::String QMParameterThreshold::getText(float x, int) const
{
    // The map in use tells the threshold kinds apart. With a map other than mapLinearDb80, the
    // bottom shows its actual level.
    if (x == 0.0f && from0to1 == mapLinearDb80)
        return "-inf dB";
    return QMParameterDB::decibelLevelText(convertFrom0to1(x));
}

//==================================================================================================
QMParameterGain::QMParameterGain(const juce::String& name, const juce::String& key, float defaultValue,
                                 MapFunction from, MapFunction to)
    : QMParameter(name, defaultValue, from, to, "dB", key)
{
    shortName = xmlKey;
    minimumDecibels = -120.0f;
    randomMinimum = 0.25f;
    randomMaximum = 0.8f;
}

juce::String QMParameterGain::getText(float x, int) const
{
    // The scaled value is a linear gain, so 0.5 becomes about -6.02 dB. A gain of 0 reaches the
    // formatter as minus infinity.
    return formatDecibelText(20.0f * std::log10(convertFrom0to1(x))) + " dB";
}

float QMParameterGain::convertTo0to1(float decibels) const
{
    // Takes decibels, although convertFrom0to1 yields a linear gain, so the two are not direct
    // inverses. An input of -6 becomes a gain of about 0.501, which the reverse map then turns
    // into a position; without a map, the gain itself is the position.
    const float gain = std::pow(10.0f, decibels / 20.0f);
    return to0to1 != nullptr ? to0to1(gain) : gain;
}

//==================================================================================================
QMBipolarMultParam::QMBipolarMultParam(const juce::String& name, const juce::String& key, float defaultValue)
    : QMParameter(name, defaultValue, mapBipolar, unmapBipolar, "", key)
{
    shortName = xmlKey;
    randomMinimum = 0.0f;
    randomMaximum = 1.0f;
}

juce::String QMBipolarMultParam::getText(float x, int) const
{
    // Position 0.25 gives 2 * 0.25 - 1 = -0.5.
    return formatFixed(2.0f * x - 1.0f, 1) + "x";
}
