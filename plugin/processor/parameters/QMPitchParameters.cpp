/*
 * Turns a normalised position into semitones, quantises them and stores the resulting frequency
 * ratio as the scaled value. Changes of position, range, quantising or scale recompute the ratio
 * through updateScaledValue, which starts from the stored position. The scale-aware kind replaces
 * the quantising step with a table lookup and leaves the rest of the path alone. The shared fields
 * are atomic one by one, not as a group, so new limits and tables are stored before the
 * recomputation reads them.
 */
#include "QMPitchParameters.h"

#include "QMValueMaps.h"
#include "ValueChangeMark.h"

#include <cmath>

namespace
{
// ln 2 / 12: exp(semitones * this) is 2^(semitones / 12).
constexpr float semitoneLog = 0.057762265f;

// Rows are scale indices in the order of the scale selector's names, columns are chromatic steps
// 0..11. In the Major row step 6 gives 5, so F sharp over a root of C becomes F.
constexpr QMScaleSnapTable::Table snapTables[QMScaleSnapTable::numScales] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, // No Quantization
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, // Chromatic
    {0, 0, 2, 2, 4, 5, 5, 7, 7, 9, 9, 11},  // Major
    {0, 0, 2, 3, 3, 5, 5, 7, 8, 8, 10, 10}, // Minor
    {0, 0, 2, 3, 3, 5, 5, 7, 8, 8, 11, 11}, // Harmonic Minor
    {0, 0, 2, 3, 3, 5, 5, 7, 7, 9, 9, 11},  // Jazz Minor
    {0, 0, 0, 3, 3, 5, 5, 7, 7, 7, 10, 10}, // Minor Pentatonic
    {0, 0, 2, 2, 4, 4, 4, 7, 7, 9, 9, 9},   // Major Pentatonic
    {0, 0, 2, 2, 2, 5, 5, 7, 7, 7, 10, 10}, // Suspended Pentatonic
    {0, 0, 0, 3, 3, 5, 5, 5, 8, 8, 10, 10}, // Blues Minor Pentatonic
    {0, 0, 2, 2, 2, 5, 5, 7, 7, 9, 9, 9},   // Blues Major Pentatonic
    {0, 0, 0, 3, 3, 5, 6, 7, 7, 7, 10, 10}, // Blues Minor Hexatonic
    {0, 0, 2, 3, 4, 4, 4, 7, 7, 9, 9, 9},   // Blues Major Hexatonic
    {0, 0, 2, 3, 3, 5, 5, 7, 7, 9, 10, 10}, // Dorian
    {0, 1, 1, 3, 3, 5, 5, 7, 8, 8, 10, 10}, // Phrygian
    {0, 0, 2, 2, 4, 4, 6, 7, 7, 9, 9, 11},  // Lydian
    {0, 0, 2, 2, 4, 5, 5, 7, 7, 9, 10, 10}, // Mixolydian
    {0, 1, 1, 3, 3, 5, 6, 6, 8, 8, 10, 10}, // Locrian
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},   // Octaves
    {0, 0, 0, 0, 0, 0, 7, 7, 7, 7, 7, 7},   // Octaves + Fifths
    {0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10}, // Whole Tone
    {0, 1, 1, 1, 4, 5, 5, 7, 8, 8, 8, 11},  // Double Harmonic
    {0, 1, 1, 1, 4, 4, 6, 6, 8, 8, 10, 11}, // Enigmatic
    {0, 0, 2, 3, 3, 3, 6, 7, 8, 8, 8, 11},  // Hungarian Minor
    {0, 0, 2, 2, 4, 5, 5, 7, 7, 9, 10, 11}, // Bebop Dominant
    {0, 0, 2, 2, 4, 5, 5, 7, 8, 9, 9, 11},  // Bebop Major
};
} // namespace

//==================================================================================================
QMPitchShiftParam::QMPitchShiftParam(const juce::String& name, const juce::String& key, int numOctaves)
    : QMParameter(name)
{
    xmlKey = xmlKeyFor(key, name);
    shortName = xmlKey;
    from0to1 = mapPassThrough;
    to0to1 = mapPassThrough;
    defaultValue = 0.5f;
    numSteps = continuousSteps;
    randomMinimum = 0.1f;
    randomMaximum = 0.9f;
    setNormalisedValue(defaultValue, true);
    setScaledValue(convertFrom0to1(defaultValue), false);
    // Returns early when numOctaves is 1, the field's initial value. The scaled value would then
    // stay at the 0.5 stored just above, so the update below is needed to make it the ratio 1.
    setRangeOctaves(numOctaves);
    // The scaled value of this kind is a ratio, not the pass-through of the default.
    updateScaledValue();
}

void QMPitchShiftParam::setNormalisedValue(float x, bool updateScaled)
{
    // Clamped on store, so a damaged preset cannot leave a value outside 0..1 for the host to see.
    if (std::isnan(x))
        return;
    // jlimit would let a NaN through, hence the test before it.
    const float c = juce::jlimit(0.0f, 1.0f, x);
    storeNormalisedValue(c);
    // Kept in step even when updateScaled is false, and stored before quantising. With one octave,
    // c = 0.75 gives 0.5 * 12 = 6 semitones.
    semitones.store((2.0f * c - 1.0f) * semitoneSpan.load(std::memory_order_relaxed),
                    std::memory_order_relaxed);
    ValueChangeMark::raise();
    if (updateScaled)
        updateScaledValue();
}

void QMPitchShiftParam::setScaledValue(float v, bool updateNormalised)
{
    if (std::isnan(v))
        return;
    storeScaledValue(v);
    ValueChangeMark::raise();
    // Passing false stops the two setters from calling each other without end.
    if (updateNormalised)
        setNormalisedValue(juce::jlimit(0.0f, 1.0f, convertTo0to1(v)), false);
}

float QMPitchShiftParam::convertTo0to1(float v) const
{
    // Undoes (2x - 1) * span: over one octave 7 semitones give (7 / 12 + 1) / 2 = 0.792.
    return (v / semitoneSpan.load(std::memory_order_relaxed) + 1.0f) / 2.0f;
}

float QMPitchShiftParam::ratioForSemitones(float unquantised) const
{
    // The virtual call lets a derived kind choose its own snapping. 7 semitones give exp(0.4043),
    // about 1.498.
    const float ratio = std::exp(quantiseSemitones(unquantised) * semitoneLog);
    // Holds the ratio in range when float rounding or a position outside 0..1 would carry it past
    // an end.
    return juce::jlimit(minimumRatio.load(std::memory_order_relaxed),
                        maximumRatio.load(std::memory_order_relaxed), ratio);
}

void QMPitchShiftParam::updateScaledValue()
{
    // Computed again from the position because the span may have changed since it was stored.
    semitones.store((2.0f * getValue() - 1.0f) * semitoneSpan.load(std::memory_order_relaxed),
                    std::memory_order_relaxed);
    // The qualified name bypasses any override, and false keeps the position, which is the source
    // here, from being overwritten.
    QMPitchShiftParam::setScaledValue(ratioForSemitones(getSemitones()), false);
}

float QMPitchShiftParam::getProcessingValue(float x) const
{
    // Follows the path of updateScaledValue but stores nothing, so a ratio can be had for any
    // position without moving the parameter.
    return ratioForSemitones((2.0f * x - 1.0f) * semitoneSpan.load(std::memory_order_relaxed));
}

float QMPitchShiftParam::quantiseSemitones(float s) const
{
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return isQuantised() ? std::round(s) : s;
}

bool QMPitchShiftParam::setQuantised(bool shouldQuantise)
{
    // The exchange hands back the previous setting, so true is returned only for a real change.
    if (quantise.exchange(shouldQuantise) == shouldQuantise)
        return false;
    updateScaledValue();
    return true;
}

bool QMPitchShiftParam::setRangeOctaves(int numOctaves)
{
    if (octaves.exchange(numOctaves) == numOctaves)
        return false;
    // Two octaves give ratios of 0.25..4 and a span of 24. The position stays where it is, so 0.75
    // moves from 6 to 12 semitones.
    minimumRatio.store(std::pow(0.5f, (float)numOctaves), std::memory_order_relaxed);
    maximumRatio.store(std::pow(2.0f, (float)numOctaves), std::memory_order_relaxed);
    semitoneSpan.store(12.0f * (float)numOctaves, std::memory_order_relaxed);
    updateScaledValue();
    return true;
}

juce::String QMPitchShiftParam::getText(float x, int) const
{
    const float s = (2.0f * x - 1.0f) * semitoneSpan.load(std::memory_order_relaxed);
    // Quantised like the ratio, so the text shows the step in use and not the raw position.
    return formatFixed(quantiseSemitones(s), 1) + " st";
}

//==================================================================================================
QMScaleSnapTable::Table QMScaleSnapTable::loadScale(int index)
{
    table = snapTables[index >= 0 && index < numScales ? index : 1];
    return table;
}

//==================================================================================================
QMQuantizedPitchParam::QMQuantizedPitchParam(const juce::String& name, const juce::String& key,
                                             int numOctaves)
    : QMPitchShiftParam(name, key, numOctaves)
{
    // The atomics start at 0, which would snap each step to an octave; filling them with 0..11
    // makes the table chromatic.
    for (size_t k = 0; k < activeTable.size(); ++k)
        activeTable[k].store((int)k, std::memory_order_relaxed);
    // The base constructor could only reach its own quantiseSemitones, so the ratio is computed
    // again now that the table is ready.
    updateScaledValue();
}

float QMQuantizedPitchParam::quantiseSemitones(float s) const
{
    // Infinity and NaN are handed back here, before a conversion to int that would be undefined
    // for them.
    if (!isQuantised() || !std::isfinite(s))
        return s;
    // The limits keep the rounded number well within int.
    const int b = (int)std::round(juce::jlimit(-1.0e6f, 1.0e6f, s));
    const int c = (b / 12) * 12; // the last incomplete octave removed, toward zero
    // In Major, s = 18.3 gives b = 18 and c = 12, and step 6 reads 5, so the result is 17.
    if (s >= 0.0f)
        return (float)(c + activeTable[(size_t)(b % 12)].load(std::memory_order_relaxed));
    // The distance below the octave c, as % keeps the sign of b. In Major, s = -18 gives c = -12
    // and n = 6, so the result is -12 + 5 - 12 = -19.
    const int n = (-b) % 12;
    // An exact octave has to leave here, since 12 - n would be 12, one past the end of the table.
    // A small negative s that rounds to 0 leaves here too.
    if (n == 0)
        return (float)c;
    // Below zero, snap down to the degree under the step, one octave lower.
    return (float)(c + activeTable[(size_t)(12 - n)].load(std::memory_order_relaxed) - 12);
}

bool QMQuantizedPitchParam::setQuantised(bool shouldQuantise)
{
    if (quantise.load(std::memory_order_relaxed) == shouldQuantise)
        return false;
    scaleIndex.store(shouldQuantise ? 1 : 0, std::memory_order_relaxed);
    quantise.store(shouldQuantise, std::memory_order_relaxed);
    updateScaledValue();
    return true;
}

bool QMQuantizedPitchParam::setScale(int index)
{
    if (scaleIndex.exchange(index) == index)
        return false;
    quantise.store(index != 0, std::memory_order_relaxed);
    // The local copy is written entry by entry into the atomics that quantiseSemitones reads.
    // Index 0 loads a table as well, but with quantising off it is not consulted.
    const auto table = scaleTable.loadScale(index);
    for (size_t k = 0; k < activeTable.size(); ++k)
        activeTable[k].store(table[k], std::memory_order_relaxed);
    updateScaledValue();
    return true;
}
