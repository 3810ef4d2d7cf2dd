/*
 * Turns normalised knob positions into frequencies, writes them as text and reads typed text back.
 * The filter kinds hand a pair of maps to the base class, while the QMQuantizedFreqParam family
 * converts for itself through the virtual computeFrequency, whose branch depends on the quantised
 * and audio-rate flags. Derived kinds replace either computeFrequency or just the free-running
 * curve and its inverse. The stored scaled value is a cache of that conversion, so whatever
 * changes a flag, the slow maximum or the tempo must be followed by refreshScaledValue. Typed text
 * comes back in hertz from QMParameterFreq and QMParameterFilter, but as a normalised value from
 * the other kinds.
 */
#include "QMFrequencyParameters.h"

#include "QMTempoSync.h"
#include "QMValueMaps.h"
#include "TempoRecordLookup.h"

#include <cmath>
#include <limits>

namespace
{
/** Truncates toward zero; a non-finite or huge value gives the nearest representable index. */
int truncToInt(float value)
{
    // NaN compares false with both limits and would slip through the clamp below, and casting it
    // to int is undefined.
    if (std::isnan(value))
        return 0;
    // Two thousand million still fits a 32-bit int, so the cast is defined even for infinities.
    // Within the range the fraction is dropped: 63.5 gives 63.
    return (int)juce::jlimit(-2.0e9f, 2.0e9f, value);
}

float noteFrequency(int note)
{
    // Equal temperament around note 69 at 440 Hz. Twelve notes lower, note 57 gives 440 * 2^-1 =
    // 220 Hz.
    return 440.0f * std::pow(2.0f, (float)(note - 69) / 12.0f);
}
} // namespace

//==================================================================================================
QMParameterFreq::QMParameterFreq(const juce::String& name, float defaultValue)
    : QMParameter(name, defaultValue, mapCutoff, unmapCutoff, "", name)
{
    randomMinimum = 0.3f;
    randomMaximum = 1.0f;
}

juce::String QMParameterFreq::getText(float x, int) const
{
    return formatFrequencyText(mapCutoff(x));
}

float QMParameterFreq::textToScaledValue(const juce::String& text) const
{
    return parseFrequency(text);
}

float QMParameterFreq::parseFrequency(const juce::String& text)
{
    // The number is read from the start of the text, so "1.5 kHz" gives 1.5 and then 1500. Text
    // that starts with no number gives 0.
    const float value = text.getFloatValue();
    return text.toLowerCase().containsChar('k') ? value * 1000.0f : value;
}

//==================================================================================================
QMParameterFilter::QMParameterFilter(const juce::String& name, const juce::String& key, float defaultValue)
    : QMParameter(name, defaultValue, mapCutoff, unmapCutoff, "Hz", key)
{
    shortName = xmlKey;
    randomMinimum = 0.25f;
    randomMaximum = 0.75f;
}

juce::String QMParameterFilter::getText(float x, int) const
{
    const int mode = getFilterMode();
    // Small margins instead of exact end points let a value such as 0.9995 in mode 0 still read
    // "OFF". Other modes show a frequency over the whole range, and the converted value is not
    // touched here.
    if ((mode == 0 && x > 0.999f) || (mode == 1 && x < 0.001f))
        return "OFF";
    return formatFrequencyText(mapCutoff(x));
}

float QMParameterFilter::textToScaledValue(const juce::String& text) const
{
    return QMParameterFreq::parseFrequency(text);
}

bool QMParameterFilter::setFilterMode(int mode)
{
    // One atomic step stores the new mode and fetches the old one, so two threads setting the same
    // new mode cannot both be told that it changed.
    return filterMode.exchange(mode) != mode;
}

//==================================================================================================
QMParameterFilterBipolar::QMParameterFilterBipolar(const juce::String& name, const juce::String& key,
                                                   float defaultValue)
    : QMParameter(name, defaultValue, mapBipolarCutoff, mapPassThrough, "Hz", key)
{
    shortName = xmlKey;
    randomMinimum = 0.2f;
    randomMaximum = 0.8f;
}

juce::String QMParameterFilterBipolar::getText(float x, int) const
{
    // The centre has a dead band of 0.001 to either side, so 0.5005 still reads "OFF".
    if (std::abs(x - 0.5f) < 0.001f)
        return "OFF";
    return formatKiloText(mapBipolarCutoff(x)) + (x > 0.5f ? " HP" : " LP");
}

float QMParameterFilterBipolar::textToScaledValue(const juce::String& text) const
{
    float value = text.getFloatValue();
    // Covers a typed 0 as well as text without a leading number, so entering the displayed "OFF"
    // leads back to the centre.
    if (value == 0.0f)
        return 0.5f;
    const auto lower = text.toLowerCase();
    if (lower.containsChar('k'))
        value *= 1000.0f;
    // Both halves undo a cube curve that starts at 20 Hz. The high-pass half spans 1980 Hz: 267.5
    // Hz leaves 247.5 / 1980 = 0.125, whose cube root 0.5 lands on 0.75. The low-pass half spans
    // 19980 Hz: 2517.5 Hz lands on 0.25. Below 20 Hz the cube root is negative, and the limits
    // then hold the result at the lower end of its half.
    const float v = value - 20.0f;
    if (lower.containsChar('h'))
        return juce::jlimit(0.5f, 1.0f, 0.5f + 0.5f * std::cbrt(v / 1980.0f));
    return juce::jlimit(0.0f, 0.5f, 0.5f * std::cbrt(v / 19980.0f));
}

//==================================================================================================
QMQuantizedFreqParam::QMQuantizedFreqParam(QMPluginProcessor* processor, const juce::String& name,
                                           const juce::String& key, float defaultValue)
    : QMQuantizedFreqParam(findTempoRecord(processor), name, key, defaultValue)
{
}

QMQuantizedFreqParam::QMQuantizedFreqParam(QMTempoSync* tempoRecord, const juce::String& name,
                                           const juce::String& key, float defaultValue)
    : QMParameter(name), tempoSync(tempoRecordOrDefault(tempoRecord))
{
    xmlKey = xmlKeyFor(key, name);
    shortName = xmlKey;
    from0to1 = mapPassThrough;
    to0to1 = mapPassThrough;
    // The argument hides the field of the same name; without this-> it would only be assigned to
    // itself.
    this->defaultValue = defaultValue;
    numSteps = continuousSteps;
    randomMinimum = 0.25f;
    randomMaximum = 0.7f;
    setNormalisedValue(defaultValue, true);
    // The flags and maxima already hold their initial values here, so this is the free slow rate:
    // a default of 0.5 gives 0.25 * 20 = 5 Hz.
    setScaledValue(convertFrom0to1(defaultValue), false);
}

float QMQuantizedFreqParam::convertFrom0to1(float x) const
{
    return computeFrequency(x);
}

float QMQuantizedFreqParam::computeFrequency(float x) const
{
    // Quantising is tested first; the audio-rate flag then picks the maximum here, or divisions
    // against notes below. At 0.5 the square curve gives 250 Hz in the audio range.
    if (!isQuantised())
        return shapeFree(x) * (isAudioRate() ? audioMaximum : slowMaximum.load(std::memory_order_relaxed));
    // The position selects one of the indices 0..20, the last only at exactly 1. The division is a
    // duration, so its reciprocal is the rate.
    if (!isAudioRate())
        return 1.0f / tempoSync->getSlowDivisionSeconds(truncToInt(20.0f * x));
    // Positions snap down to a whole note: 0.5 gives 63.5, thus note 63, about 311 Hz.
    return noteFrequency(truncToInt(127.0f * x));
}

float QMQuantizedFreqParam::shapeFree(float x) const
{
    return x * x;
}

float QMQuantizedFreqParam::unshapeFree(float v) const
{
    return std::sqrt(v);
}

juce::String QMQuantizedFreqParam::getText(float x, int) const
{
    if (!isQuantised())
        return formatFrequencyText(computeFrequency(x));
    // Uses the same index as computeFrequency, which keeps the displayed division and the actual
    // rate together.
    if (!isAudioRate())
        return tempoSync->getSlowDivisionText(truncToInt(20.0f * x));
    return getNoteNameText(127.0f * x);
}

float QMQuantizedFreqParam::textToScaledValue(const juce::String& text) const
{
    if (!isQuantised())
    {
        const float maximum = isAudioRate() ? audioMaximum : slowMaximum.load(std::memory_order_relaxed);
        // Dividing by the maximum gives the share of the range that the curve's inverse expects.
        // With a slow maximum of 20, "5 Hz" becomes 0.25 and then 0.5.
        return unshapeFree(QMParameterFreq::parseFrequency(text) / maximum);
    }
    if (!isAudioRate())
        return QMTempoSync::divisionFromText(text);
    return parseNoteText(text);
}

bool QMQuantizedFreqParam::setQuantised(bool shouldBeQuantised)
{
    // The flag must change before the refresh, because the conversion reads it. The refresh runs
    // even when the flag stays the same.
    const bool changed = quantised.exchange(shouldBeQuantised) != shouldBeQuantised;
    refreshScaledValue();
    return changed;
}

bool QMQuantizedFreqParam::setAudioRate(bool shouldBeAudioRate)
{
    const bool changed = audioRate.exchange(shouldBeAudioRate) != shouldBeAudioRate;
    refreshScaledValue();
    return changed;
}

void QMQuantizedFreqParam::setSlowMaximum(float maximumHz)
{
    slowMaximum.store(maximumHz, std::memory_order_relaxed);
    refreshScaledValue();
}

float QMQuantizedFreqParam::getTempoSyncedValue()
{
    // Relaxed order is enough, as only the number itself is needed. The refresh comes before the
    // modulated read so that a new tempo counts in the same call; in modes that ignore the tempo
    // it just computes the same rate again.
    const float tempo = tempoSync->tempo.load(std::memory_order_relaxed);
    if (tempo != lastTempo.load(std::memory_order_relaxed))
    {
        lastTempo.store(tempo, std::memory_order_relaxed);
        refreshScaledValue();
    }
    return getModulatedValue();
}

void QMQuantizedFreqParam::refreshScaledValue()
{
    // Starts from the normalised value, which means the same in every mode, and goes through the
    // virtual conversion, so a derived kind's curve or note range applies.
    setScaledValue(convertFrom0to1(getValue()), false);
}

float QMQuantizedFreqParam::parseNoteText(const juce::String& text)
{
    const auto upper = text.toUpperCase();
    // With digits and minus signs removed, the rest must match a name exactly. Upper case makes a
    // flat sign a "B", hence "BB" for B flat.
    const auto letters = upper.removeCharacters("0123456789-");
    const auto octaveText = upper.removeCharacters("ABCDEFG#");
    // A bare name such as "C" leaves an empty octave text, which passes the test and counts as
    // octave 0.
    const int octave = octaveText.containsOnly("1234567890-") ? octaveText.getIntValue() : 2;

    int pitchClass = 0;
    if (letters == "C#" || letters == "DB")
        pitchClass = 1;
    else if (letters == "D")
        pitchClass = 2;
    else if (letters == "D#" || letters == "EB")
        pitchClass = 3;
    else if (letters == "E")
        pitchClass = 4;
    else if (letters == "F")
        pitchClass = 5;
    else if (letters == "F#" || letters == "GB")
        pitchClass = 6;
    else if (letters == "G")
        pitchClass = 7;
    else if (letters == "G#" || letters == "AB")
        pitchClass = 8;
    else if (letters == "A")
        pitchClass = 9;
    else if (letters == "A#" || letters == "BB")
        pitchClass = 10;
    else if (letters == "B")
        pitchClass = 11;

    // Octave -2 starts at note 0, so "F#3" is 6 + 36 + 24 = 66. Nothing is clamped: "G8" is note
    // 127 and gives 1, and higher names go beyond it.
    return (float)(pitchClass + 12 * octave + 24) / 127.0f;
}

//==================================================================================================
QMQuantizedFreqRestrictedParam::QMQuantizedFreqRestrictedParam(QMPluginProcessor* processor,
                                                               const juce::String& name,
                                                               const juce::String& key, float defaultValue)
    : QMQuantizedFreqRestrictedParam(findTempoRecord(processor), name, key, defaultValue)
{
}

QMQuantizedFreqRestrictedParam::QMQuantizedFreqRestrictedParam(QMTempoSync* tempoRecord,
                                                               const juce::String& name,
                                                               const juce::String& key, float defaultValue)
    : QMQuantizedFreqParam(tempoRecord, name, key, defaultValue)
{
    // The base could only use its own conversion while it was being built.
    refreshScaledValue();
}

float QMQuantizedFreqRestrictedParam::computeFrequency(float x) const
{
    // Squeezes the position into the middle half of the note range: 0 gives 31.75 and 1 gives
    // 95.25 before truncation. Neither flag is consulted.
    return noteFrequency(truncToInt((0.5f * x + 0.25f) * 127.0f));
}

juce::String QMQuantizedFreqRestrictedParam::getText(float x, int) const
{
    return getNoteNameText((0.5f * x + 0.25f) * 127.0f);
}

float QMQuantizedFreqRestrictedParam::textToScaledValue(const juce::String& text) const
{
    // Only a note name ("C", "F#3", "Bb-1") moves a note knob; anything else leaves it as it was.
    const auto t = text.trim().toUpperCase();
    const bool letter = t.isNotEmpty() && juce::String("ABCDEFG").containsChar(t[0]);
    int octaveStart = 1;
    // A second character "B" is a flat sign, since the text is in upper case; the octave then
    // starts one place later.
    if (t.length() > 1 && (t[1] == '#' || t[1] == 'B'))
        octaveStart = 2;
    const auto octave = t.substring(octaveStart);
    // Accepts no octave, or digits with at most one minus in front: "-1" passes, while "-" and
    // "--1" do not.
    const bool octaveOk = octave.isEmpty() || (octave.trimCharactersAtStart("-").containsOnly("0123456789") &&
                                               octave.trimCharactersAtStart("-").isNotEmpty() &&
                                               octave.lastIndexOfChar('-') <= 0);
    if (!letter || !octaveOk)
        return std::numeric_limits<float>::quiet_NaN();
    // Undoes 0.5x + 0.25: "F#3" is 66 / 127 = 0.520 and gives about 0.539.
    return (parseNoteText(text) - 0.25f) * 2.0f;
}

//==================================================================================================
QMQuantizedBipolarFreqParam::QMQuantizedBipolarFreqParam(QMPluginProcessor* processor,
                                                         const juce::String& name, const juce::String& key,
                                                         float defaultValue)
    : QMQuantizedBipolarFreqParam(findTempoRecord(processor), name, key, defaultValue)
{
}

QMQuantizedBipolarFreqParam::QMQuantizedBipolarFreqParam(QMTempoSync* tempoRecord, const juce::String& name,
                                                         const juce::String& key, float defaultValue)
    : QMQuantizedFreqParam(tempoRecord, name, key, defaultValue)
{
    // While the base was being built, its plain square was in force and put a default of 0.5 at 5
    // Hz, where the signed curve has its zero.
    refreshScaledValue();
}

float QMQuantizedBipolarFreqParam::shapeFree(float x) const
{
    // Only the free-running curve changes; divisions and notes are inherited.
    return mapBipolarSignedSquare(x);
}

float QMQuantizedBipolarFreqParam::unshapeFree(float v) const
{
    return unmapBipolarSignedSquare(v);
}
