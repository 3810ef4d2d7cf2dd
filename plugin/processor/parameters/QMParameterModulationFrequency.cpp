/*
 * Shows and parses a modulator's rate or duration, either as a number with its unit or as a slow
 * note division. The tempoSynced flag picks the form for both directions, and the unit decides
 * which way the divisions run along the knob.
 */
#include "QMParameterModulationFrequency.h"

#include "QMValueMaps.h"
#include "QMTempoSync.h"

#include <cmath>

// The caller's to-map is kept in typedTextMap and the base gets a pass-through, because
// textToScaledValue already returns a normalised value that must not be mapped twice. The tempo
// record is not owned and may be null.
QMParameterModulationFrequency::QMParameterModulationFrequency(const juce::String& name,
                                                               float defaultNormalised, MapFunction from,
                                                               MapFunction to, const juce::String& label,
                                                               const juce::String& key, bool synced,
                                                               QMTempoSync* tempoRecord)
    : QMParameter(name, defaultNormalised, from, mapPassThrough, label, key),
      unitText(xmlKey == "DUR" ? "S" : "Hz"), tempoSynced(synced), tempo(tempoRecord), typedTextMap(to)
{
}

QMParameterModulationFrequency::~QMParameterModulationFrequency() = default;

int QMParameterModulationFrequency::getDivisionIndex(float x) const noexcept
{
    // NaN counts as 0, as converting it to int would be undefined. At the other end c = 1 gives
    // 20, which the tempo record turns into its last index, 19.
    const double c = std::isnan(x) ? 0.0 : juce::jlimit(0.0, 1.0, (double)x);
    // Durations run the other way: a longer division sits at the low end. In double, so a value such as
    // 0.35f stays below its division's edge.
    return static_cast<int>(20.0 * (unitText == "S" ? 1.0 - c : c));
}

juce::String QMParameterModulationFrequency::getText(float x, int) const
{
    if (tempoSynced && tempo != nullptr)
        return tempo->getSlowDivisionText(getDivisionIndex(x));

    const float s = convertFrom0to1(x);
    // Smaller values get more decimals: 0.25 reads "0.250", 2.5 reads "2.50" and 12.5 reads
    // "12.5".
    const int decimals = s < 1.0f ? 3 : (s < 10.0f ? 2 : 1);
    return formatFixed(s, decimals) + " " + unitText;
}

float QMParameterModulationFrequency::textToScaledValue(const juce::String& text) const
{
    if (tempoSynced)
    {
        const float division = QMTempoSync::divisionFromText(text);
        // Mirrors the reversal in getDivisionIndex, so a typed duration reads back as the same
        // division: "1/4" is 13 / 19, stored as 0.316 and shown as index 13 again.
        return unitText == "S" ? 1.0f - division : division;
    }
    const float number = text.getFloatValue();
    // Without a map the typed number is returned as it is.
    return typedTextMap != nullptr ? typedTextMap(number) : number;
}
