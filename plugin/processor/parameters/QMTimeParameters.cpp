/*
 * Implements parameters that show a time: one on maps it is given, a delay time that is either a
 * note division or a free time, and a spread that adds a sign around the centre. For the two delay
 * kinds the modulated normalised value is turned into seconds by convertFrom0to1, and
 * refreshScaledValue stores the result as the scaled value. That stored value goes stale whenever
 * the position, the sync flag or the host tempo changes, so the code for each of these runs the
 * refresh again. Typed text goes the other way and yields a normalised position directly.
 */
#include "QMTimeParameters.h"

#include "QMTempoSync.h"
#include "QMValueMaps.h"
#include "TempoRecordLookup.h"

#include <cmath>

namespace
{
int divisionIndex(float x)
{
    // Converting a float that is not a number or does not fit an int is undefined, so both cases
    // are ruled out before the cast. The cast truncates: 10/19 gives 10.53 and selects 10, while
    // 1.0 gives 20, which the record reads as its last entry.
    return std::isnan(x) ? 0 : (int)juce::jlimit(-1.0e6f, 1.0e6f, 20.0f * x);
}

float cube(float x)
{
    return x * x * x;
}
} // namespace

//==================================================================================================
QMParameterSeconds::QMParameterSeconds(const juce::String& name, float defaultValue, MapFunction from,
                                       MapFunction to)
    : QMParameter("Threshold")
{
    displayName = name;
    shortName = name;
    xmlKey = name;
    // Both maps must be set before the scaled value is derived from the default below.
    from0to1 = from;
    to0to1 = to;
    this->defaultValue = defaultValue;
    randomMinimum = 0.3f;
    randomMaximum = 1.0f;
    setNormalisedValue(defaultValue, true);
    setScaledValue(convertFrom0to1(defaultValue), false);
}

juce::String QMParameterSeconds::getText(float x, int) const
{
    return formatTimeText(convertFrom0to1(x));
}

//==================================================================================================
QMParameterDelayTime::QMParameterDelayTime(QMPluginProcessor* processor, const juce::String& name,
                                           float defaultValue, const juce::String& key)
    : QMParameterDelayTime(findTempoRecord(processor), name, defaultValue, key)
{
}

// A null record is replaced by the shared default, so the rest of the class uses tempoSync without
// a check. Only the pointer is kept, so a record passed in must outlive the parameter.
QMParameterDelayTime::QMParameterDelayTime(QMTempoSync* tempoRecord, const juce::String& name,
                                           float defaultValue, const juce::String& key)
    : QMParameter(name), tempoSync(tempoRecordOrDefault(tempoRecord))
{
    displayName = key;
    shortName = "Ratio";
    xmlKey = xmlKeyFor(key, name);
    from0to1 = mapPassThrough;
    to0to1 = mapPassThrough;
    this->defaultValue = defaultValue;
    randomMinimum = 0.1f;
    randomMaximum = 0.8f;
    setNormalisedValue(defaultValue, true);
    // Virtual calls made while this constructor runs stop at this class, so a derived conversion
    // has to be applied by the derived constructor.
    setScaledValue(convertFrom0to1(defaultValue), false);
}

// A value that is not a number is dropped and leaves both the position and the scaled value as
// they were. With updateScaled false the scaled value keeps its old time until the next refresh.
void QMParameterDelayTime::setNormalisedValue(float x, bool updateScaled)
{
    // Clamped on store, so a damaged preset cannot leave a value outside 0..1 for the host to see.
    if (std::isnan(x))
        return;
    storeNormalisedValue(juce::jlimit(0.0f, 1.0f, x));
    if (updateScaled)
        refreshScaledValue();
}

float QMParameterDelayTime::convertFrom0to1(float) const
{
    const float m = getModulatedNormalisedValue(false);
    if (isSynced())
        return tempoSync->getFastDivisionSeconds(divisionIndex(m));
    // A position of 0.5 gives 0.125 * 10 + 0.001 = 1.251 s.
    return cube(m) * range + minimum;
}

void QMParameterDelayTime::refreshScaledValue()
{
    setScaledValue(convertFrom0to1(getValue()), false);
}

juce::String QMParameterDelayTime::getText(float x, int) const
{
    if (isSynced())
        return tempoSync->getFastDivisionText(divisionIndex(x));
    return formatTimeText(convertFrom0to1(x));
}

float QMParameterDelayTime::textToScaledValue(const juce::String& text) const
{
    if (isSynced())
        return QMTempoSync::fastDivisionFromText(text);
    // A number without a unit counts as milliseconds. "250 ms" gives cbrt(249 / 10000), about
    // 0.292, and "1.5 s" gives cbrt(1.499 / 10), about 0.531. The result is not clamped here: 0 ms
    // lands slightly below zero.
    const float v = text.getFloatValue();
    const auto lower = text.toLowerCase();
    if (!lower.containsChar('s') || lower.contains("ms"))
        return std::cbrt((v - 1000.0f * minimum) / (1000.0f * range));
    return std::cbrt((v - minimum) / range);
}

bool QMParameterDelayTime::setSynced(bool shouldBeSynced)
{
    // The exchange stores the flag and fetches the old one in a single step, so a call that
    // changes nothing skips the refresh. The flag has to be stored first because the refresh reads
    // it.
    if (synced.exchange(shouldBeSynced) == shouldBeSynced)
        return false;
    refreshScaledValue();
    return true;
}

float QMParameterDelayTime::getTempoSyncedValue()
{
    const float tempo = tempoSync->tempo.load(std::memory_order_relaxed);
    // The scaled value in seconds depends on the tempo when synced, although the position has not
    // moved. Remembering the tempo limits the recalculation to reads that find it changed.
    if (tempo != lastTempo.load(std::memory_order_relaxed))
    {
        lastTempo.store(tempo, std::memory_order_relaxed);
        refreshScaledValue();
    }
    return getModulatedValue();
}

//==================================================================================================
QMParameterDelaySpread::QMParameterDelaySpread(QMPluginProcessor* processor, const juce::String& name,
                                               float defaultValue, const juce::String& key)
    : QMParameterDelaySpread(findTempoRecord(processor), name, defaultValue, key)
{
}

QMParameterDelaySpread::QMParameterDelaySpread(QMTempoSync* tempoRecord, const juce::String& name,
                                               float defaultValue, const juce::String& key)
    : QMParameterDelayTime(tempoRecord, name, defaultValue, key)
{
    // The base could only use its own conversion while it was being built.
    refreshScaledValue();
}

float QMParameterDelaySpread::convertFrom0to1(float x) const
{
    if (!isBipolar())
        return QMParameterDelayTime::convertFrom0to1(x);
    const float m = getModulatedNormalisedValue(false);
    // The exact centre needs its own answer, because a synced offset of zero would otherwise
    // select division 0, which is a real note length.
    if (m == 0.5f)
        return 0.0f;
    const float s = 2.0f * m - 1.0f;
    // The distance from the centre picks the division and the side gives the sign: 0.25 gives s =
    // -0.5 and index 10, an eighth note, so -0.25 s at 120 BPM.
    if (isSynced())
        return (s < 0.0f ? -1.0f : 1.0f) * tempoSync->getFastDivisionSeconds(divisionIndex(std::abs(s)));
    // Cubing keeps the sign, and no minimum is added, so the offset shrinks smoothly to zero: s =
    // -0.5 gives -1.25 s.
    return cube(s) * range;
}

juce::String QMParameterDelaySpread::getText(float x, int maximumStringLength) const
{
    if (!isBipolar())
    {
        if (isSynced())
            return QMParameterDelayTime::getText(x, maximumStringLength);
        return formatTimeText(juce::jmin(range, juce::jmax(cube(x) * range + minimum, minimum)));
    }
    if (x == 0.5f)
        return "NONE";
    const float s = 2.0f * x - 1.0f;
    const float a = std::abs(s);
    const juce::String text = isSynced() ? tempoSync->getFastDivisionText(divisionIndex(a))
                                         : formatTimeText(juce::jmin(range, cube(a) * range));
    if (s < 0.0f)
        return "-" + text;
    if (s > 0.0f)
        return "+" + text;
    // Reached only when x is not a number, since 0.5 has returned above and any other value has a
    // sign.
    return text;
}

float QMParameterDelaySpread::textToScaledValue(const juce::String& text) const
{
    if (!isBipolar())
        return QMParameterDelayTime::textToScaledValue(text);
    if (!text.containsChar('-'))
        return 0.5f + QMParameterDelayTime::textToScaledValue(text) / 2.0f;
    // The minus only chooses the half, so it is removed before the base reads a plain magnitude. A
    // synced eighth note with a minus gives 0.5 - (10/19) / 2, about 0.237, which converts back to
    // index 10.
    return 0.5f - QMParameterDelayTime::textToScaledValue(text.removeCharacters("-").trim()) / 2.0f;
}
