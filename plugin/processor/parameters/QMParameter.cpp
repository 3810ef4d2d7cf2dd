/*
 * Keeps a normalised value for the host and a scaled value for processing in step through two
 * conversion functions, and turns values into text. A change normally enters through setValue,
 * which stores the normalised value, derives the scaled one and then calls the owner's hook;
 * several wrappers add the host notification. Changes from the scaled side enter through
 * setScaledValue, which can write the normalised value back. A third stored value, the
 * unrandomised one, follows ordinary changes and is the centre that randomize draws around.
 */
#include "QMParameter.h"

#include "ModulationPinRegistry.h"
#include "ValueChangeMark.h"
#include "processor/QMPluginProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
const char* const noteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
} // namespace

QMParameter::QMParameter(const juce::String& name, float defaultNormalised, MapFunction from, MapFunction to,
                         const juce::String& label, const juce::String& key)
    : juce::AudioProcessorParameterWithID(juce::ParameterID(name), name), unitLabel(label), displayName(name),
      from0to1(from), to0to1(to)
{
    // Both calls: the first does nothing when the default equals the starting value 0.
    setNormalisedValue(defaultNormalised, true);
    // Virtual calls made here run this class's own versions, since a subclass's overrides are not
    // active until its own constructor starts.
    setScaledValue(convertFrom0to1(defaultNormalised), false);
    locked = false;
    numSteps = continuousSteps;
    xmlKey = xmlKeyFor(key, name);
    defaultValue = defaultNormalised;
    minimumDecibels = -120.0f;
    notAutomatable = false;
    shortName = name;
}

// Both maps stay null and the stored values stay 0 until the subclass sets them; until then the
// conversions hand their input back.
QMParameter::QMParameter(const juce::String& name)
    : juce::AudioProcessorParameterWithID(juce::ParameterID(name), name), displayName(name)
{
}

QMParameter::~QMParameter() = default;

juce::String QMParameter::xmlKeyFor(const juce::String& key, const juce::String& name)
{
    return key == "xml" ? name : key;
}

//==================================================================================================
void QMParameter::setValue(float newValue)
{
    setNormalisedValue(newValue, true);
    // The owner is called even when the stored value did not change, and it receives the argument
    // as passed, before clamping.
    if (owner != nullptr)
        owner->parameterChanged(this, newValue);
}

juce::String QMParameter::getName(int maximumStringLength) const
{
    if (displayName.length() <= maximumStringLength)
        return displayName;
    // Kinds without a short name would otherwise give hosts an empty title.
    return shortName.isEmpty() ? displayName : shortName;
}

juce::String QMParameter::getText(float x, int maximumStringLength) const
{
    const float s = convertFrom0to1(x);

    if (unitLabel == "ms")
        return formatTimeText(s);
    if (unitLabel == "dB")
        return formatDecibelText(s) + " dB";
    if (unitLabel == "active")
        return std::abs(s) < 0.00001f ? "Disabled" : "Enabled";
    if (unitLabel == "sidechain")
        return std::abs(s) < 0.00001f ? "Internal" : "External";
    // The off position is judged on the normalised x, so it sits at the end of the control's
    // travel whatever frequency the map gives there.
    if (unitLabel == "HzHP")
        return x < 0.001f ? juce::String("OFF") : formatFrequencyText(s);
    if (unitLabel == "HzLP")
        return x > 0.999f ? juce::String("OFF") : formatFrequencyText(s);
    if (unitLabel == "MIDI")
        return getNoteNameText(s);
    // The finite and size tests come before the cast because converting NaN or a huge float to int
    // is undefined. Values that match no case fall through to the general number format.
    if (unitLabel == "Bypass" && std::isfinite(s) && std::abs(s) < 3.0f)
    {
        switch ((int)s)
        {
        case 0:
            return "Active";
        case 1:
            return "Bypass";
        case 2:
            return "MIDI Only";
        default:
            break;
        }
    }
    // Here the scaled value is already a percentage; the bipolar kind below holds a fraction and
    // is multiplied by 100.
    if (unitLabel == "%")
        return formatFixed(s, 1) + " %";
    if (unitLabel == "% Bipolar")
        return formatFixed(100.0f * s, 1) + " %";

    return formatFixed(s, juce::jmin(maximumStringLength, 3)) + " " + unitLabel;
}

float QMParameter::getValueForText(const juce::String& text) const
{
    // A minus sign, a unit or a space makes the text fail this test, and the answer is then the
    // current value with modulation included.
    if (text.containsOnly("1234567890.") && to0to1 != nullptr)
    {
        const float v = text.getFloatValue();
        const float a = convertFrom0to1(0.0f);
        const float b = convertFrom0to1(1.0f);
        if (a <= v && v <= b)
        {
            const float normalised = to0to1(v);
            // A to-map outside its domain gives no number: the host keeps its value then.
            if (std::isfinite(normalised))
                return juce::jlimit(0.0f, 1.0f, normalised);
        }
    }
    return getModulatedNormalisedValue(false);
}

//==================================================================================================
void QMParameter::setScaledValueClamped(float scaled, bool updateNormalised)
{
    float a = convertFrom0to1(0.0f);
    float b = convertFrom0to1(1.0f);
    // jlimit needs its lower bound first, and a map that falls as x rises gives the ends in
    // reverse order.
    if (a > b)
        std::swap(a, b);
    setScaledValue(juce::jlimit(a, b, scaled), updateNormalised);
}

void QMParameter::setScaledValue(float scaled, bool updateNormalised)
{
    if (std::isnan(scaled))
        return;
    storeScaledValue(scaled);
    ValueChangeMark::raise();
    // Passing false stops the two setters from calling each other endlessly. A NaN from the map
    // passes through jlimit and is dropped by setNormalisedValue.
    if (updateNormalised && to0to1 != nullptr)
        setNormalisedValue(juce::jlimit(0.0f, 1.0f, to0to1(scaled)), false);
}

void QMParameter::setNormalisedValue(float normalised, bool updateScaled)
{
    if (std::isnan(normalised))
        return;
    // Clamping comes before the comparison, so 1.2 sent to a parameter already at 1 counts as
    // unchanged and leaves the scaled value and the change mark alone.
    const float c = juce::jlimit(0.0f, 1.0f, normalised);
    if (c == getValue())
        return;
    storeNormalisedValue(c);
    if (updateScaled)
        setScaledValue(convertFrom0to1(getValue()), false);
}

juce::String QMParameter::getCurrentValueText(int maximumLength) const
{
    return getText(getValue(), maximumLength);
}

float QMParameter::getProcessingValue(float normalised) const
{
    return convertFrom0to1(normalised);
}

float QMParameter::convertFrom0to1(float x) const
{
    // A missing map acts as the identity, so both values then share one scale.
    return from0to1 != nullptr ? from0to1(x) : x;
}

float QMParameter::convertTo0to1(float x) const
{
    return to0to1 != nullptr ? to0to1(x) : x;
}

float QMParameter::textToScaledValue(const juce::String& text) const
{
    return text.getFloatValue();
}

void QMParameter::randomize()
{
    if (isLocked() || !randomizable || separatelyRandomized)
        return;

    // The window is built around the unrandomised value, not the current one. With centre 0.5 and
    // depth 0.1 it is 0.4 to 0.6; a randomMinimum of 0.7 then moves lo only up to 0.5, giving 0.5
    // to 0.6.
    const float centre = getUnrandomizedValue();
    float lo = juce::jmax(0.0f, centre - randomizationDepth);
    float hi = juce::jmin(1.0f, centre + randomizationDepth);
    // The range narrows the window but never shuts out the centre.
    if (randomMinimum > lo)
        lo = juce::jmin(centre, randomMinimum);
    if (hi > randomMaximum)
        hi = juce::jmax(centre, randomMaximum);

    const float u = random.nextUniform();
    const float v = juce::jlimit(0.0f, 1.0f, lo + (hi - lo) * u);

    // While this flag is up, storeNormalisedValue leaves the unrandomised value alone, so repeated
    // randomisations keep the same centre. With drift prevention off, each result becomes the next
    // centre. The flag must drop only after the store.
    if (driftPrevention)
        randomizing = true;
    setValue(v);
    notifyHostIfAutomatable(v);
    randomizing = false;
}

//==================================================================================================
void QMParameter::setValueAndNotify(float newValue)
{
    setValue(newValue);
    notifyHostIfAutomatable(newValue);
}

void QMParameter::setValueFromText(const juce::String& text)
{
    const float v = convertTo0to1(textToScaledValue(text));
    if (!std::isfinite(v))
        return;
    setValue(v);
    notifyHostIfAutomatable(v);
}

void QMParameter::resetToDefault()
{
    setValue(defaultValue);
    notifyHostIfAutomatable(defaultValue);
}

void QMParameter::setValueAndAutomation(float newValue)
{
    setValue(newValue);
}

void QMParameter::restoreUnrandomizedValue()
{
    const float target = getUnrandomizedValue();
    if (getValue() == target)
        return;
    randomizing = true;
    setValue(target);
    // storeNormalisedValue does not clamp, so the target is limited here before the host sees it.
    notifyHostIfAutomatable(juce::jlimit(0.0f, 1.0f, target));
    randomizing = false;
}

void QMParameter::createModulationPin(ModulationPinRegistry* manager, float relativeX, float relativeY)
{
    if (manager == nullptr)
        return;

    // The old pin leaves the registry while it still exists; the assignment to ownedModulationPin
    // further down destroys it.
    if (ownedModulationPin != nullptr)
        manager->removePin(ownedModulationPin.get());

    auto pin = manager->createMainPin();
    if (pin == nullptr)
        return;

    // Cleared before the old pin is destroyed, so the pointer never refers to a dead object. A pin
    // owned elsewhere is not touched here, but the new pin replaces it below.
    if (modulationPin == ownedModulationPin.get())
        modulationPin = nullptr;
    ownedModulationPin = std::move(pin);
    modulationPin = ownedModulationPin.get();
    modulationPin->setRelativePosition(relativeX, relativeY);
    modulationPin->setParameterXmlName(xmlKey);
    ValueChangeMark::raise();
}

void QMParameter::storeNormalisedValue(float x) noexcept
{
    normalisedValue.exchange(x);
    if (!randomizing)
        unrandomizedValue.exchange(x);
    ValueChangeMark::raise();
}

void QMParameter::notifyHostIfAutomatable(float value)
{
    if (isAutomatable() && !std::isnan(value))
        sendValueChangedMessageToListeners(value);
}

//==================================================================================================
juce::String QMParameter::formatFixed(double value, int decimals)
{
    decimals = juce::jlimit(0, 9, decimals);
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0.0 ? "-inf" : "inf";

    const double scale = std::pow(10.0, decimals);
    const double scaled = std::abs(value * scale);
    // Rounding works on the magnitude and the sign is put back afterwards, which sends halves away
    // from zero. For 0.125 with two decimals, scaled is 12.5 and rounded is 13; -0.125 gives -13.
    const double rounded = std::copysign(std::floor(scaled + 0.5 + floatNoiseAt(scaled)), value);
    if (std::abs(rounded) >= 1.0e15)
    {
        // Large values skip the digit splitting below. The buffer holds the longest finite double,
        // 309 digits before the point, plus sign, point, nine decimals and terminator.
        char buffer[400];
        std::snprintf(buffer, sizeof(buffer), "%.*f", decimals, value);
        return buffer;
    }

    char digits[32];
    std::snprintf(digits, sizeof(digits), "%.0f", std::abs(rounded));
    juce::String text(digits);
    if (decimals > 0)
    {
        // Padding guarantees a digit before the point: 13 with two decimals becomes "013" and then
        // "0.13".
        text = text.paddedLeft('0', decimals + 1);
        text = text.dropLastCharacters(decimals) + "." + text.getLastCharacters(decimals);
    }
    // A negative zero does not compare below 0.0, so a small negative value that rounds away
    // prints without a minus.
    return rounded < 0.0 ? "-" + text : text;
}

double QMParameter::floatNoiseAt(double magnitude)
{
    // The tolerance grows with the number up to a cap. For 90.074997 s at two decimals, scaled is
    // 9007.4997 and the tolerance about 0.009, enough to reach 9008 and read 90.08. Uncapped, a
    // magnitude of 1,000,000 would get a tolerance of 1 and could shift the last digit.
    return juce::jmin(magnitude * floatNoiseShare, floatNoiseLimit);
}

double QMParameter::withoutFloatNoise(double value)
{
    if (!std::isfinite(value) || value == 0.0)
        return value;
    char digits[32];
    // snprintf and strtod use the same locale, so the decimal separator written is the one read
    // back.
    std::snprintf(digits, sizeof(digits), "%.6g", value);
    return std::strtod(digits, nullptr);
}

juce::String QMParameter::formatTruncated(double value)
{
    const double a = std::abs(value);
    // Taking floor of the magnitude drops the fraction toward zero, so -2.7 gives -2, while
    // 439.99997 is lifted over the boundary and gives 440.
    return formatFixed(std::copysign(std::floor(a + floatNoiseAt(a)), value), 0);
}

juce::String QMParameter::formatTimeText(float value)
{
    // The bands are chosen from the cleaned value, so 0.99999994 s becomes 1 and reads "1.000 s"
    // instead of "1000 ms".
    const double seconds = withoutFloatNoise(value);
    const double a = std::abs(seconds);
    if (a < 0.00001f)
        return "0 ms";
    if (a < 0.01f)
        return formatFixed(1000.0f * seconds, 2) + " ms";
    if (a < 0.1f)
        return formatFixed(1000.0f * seconds, 1) + " ms";
    if (a < 1.0f)
        return formatFixed(1000.0f * seconds, 0) + " ms";
    if (a < 10.0f)
        return formatFixed(seconds, 3) + " s";
    if (a < 100.0f)
        return formatFixed(seconds, 2) + " s";
    return formatFixed(seconds, 1) + " s";
}

juce::String QMParameter::formatFrequencyText(float value)
{
    const double hertz = withoutFloatNoise(value);
    if (hertz < 10.0f)
        return formatFixed(hertz, 2) + "Hz";
    if (hertz < 100.0f)
        return formatFixed(hertz, 1) + "Hz";
    if (hertz < 1000.0f)
        return formatTruncated(hertz) + "Hz";
    if (hertz < 10000.0f)
        return formatFixed(hertz / 1000.0f, 2) + "kHz";
    return formatFixed(hertz / 1000.0f, 1) + "kHz";
}

juce::String QMParameter::formatPercentText(float value)
{
    // Values just under full scale read as full: 0.9992 would otherwise show 99.9%.
    if (value > 0.999f)
        return "100%";
    return formatFixed(100.0f * value, 1) + "%";
}

juce::String QMParameter::formatKiloText(float number)
{
    const double value = withoutFloatNoise(number);
    if (value < 1000.0f)
        return formatTruncated(value);
    if (value < 10000.0f)
        return formatFixed(value / 1000.0f, 2) + "k";
    return formatFixed(value / 1000.0f, 1) + "k";
}

juce::String QMParameter::formatDecibelText(float decibels) const
{
    if (std::abs(decibels) < 0.00001f)
        return "0";
    // The small tolerance lets a value that conversion left slightly above the minimum still read
    // as "-inf".
    if (decibels < minimumDecibels || std::abs(decibels - minimumDecibels) < 0.0001f)
        return "-inf";
    if (std::abs(decibels) < 100.0f)
        return formatFixed(decibels, 1);
    // From 100 dB upwards in magnitude the fraction is dropped, so -100.7 reads "-100".
    return formatTruncated(decibels);
}

juce::String QMParameter::getNoteNameText(float noteNumber)
{
    // Out-of-range and non-finite note numbers read as the nearest key instead of indexing past the names.
    const int n = std::isnan(noteNumber) ? 0 : (int)juce::jlimit(0.0f, 127.0f, noteNumber);
    // Note 69 gives 69 % 12 = 9, "A", and 69 / 12 - 2 = 3, so "A3". The clamped ends read "C-2"
    // and "G8".
    return juce::String(noteNames[n % 12]) + juce::String(n / 12 - 2);
}
