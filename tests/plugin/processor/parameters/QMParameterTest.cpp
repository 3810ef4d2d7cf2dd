/*
 * Exercises the behaviour shared by the parameter kinds: storing, text, typed input, randomising,
 * modulation and the owner's hook. A parameter holds a normalised value in 0..1 and a scaled value
 * that a map derives from it, and most tests here check when the two move together and when they
 * may differ. Modulation is added on the normalised side at read time, so the stored pair stays as
 * it was. Randomisation depth and drift prevention are static, so the tests that need them set
 * them first.
 */
#include "ParameterTestSupport.h"

#include "processor/ZeziAudioProcessor.h"
#include "processor/parameters/QMFrequencyParameters.h"
#include "processor/parameters/QMLevelParameters.h"
#include "processor/parameters/QMMixParameters.h"
#include "processor/parameters/QMParameterBoolean.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/parameters/QMParameterIntRange.h"
#include "processor/parameters/QMPitchParameters.h"
#include "processor/parameters/QMTimeParameters.h"
#include "processor/parameters/QMValueMaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
QMParameter makeLabelled(const juce::String& label)
{
    // With pass-through maps the number given to getText is also the scaled number, so values such
    // as -120 dB can be passed in directly.
    return QMParameter("Test", 0.0f, mapPassThrough, mapPassThrough, label, "xml");
}
} // namespace

TEST(QMParameterTest, GeneralConstructorSetsNamesKeyAndScaledDefault)
{
    QMParameter cutoff("Cutoff Frequency", 0.0f, mapCutoff, unmapCutoff, "", "xml");
    EXPECT_EQ(cutoff.xmlKey, "Cutoff Frequency");
    EXPECT_EQ(cutoff.shortName, "Cutoff Frequency");
    EXPECT_EQ(cutoff.paramID, "Cutoff Frequency");
    EXPECT_EQ(cutoff.getLabel(), "");
    // The largest int as the number of steps marks a continuous parameter.
    EXPECT_EQ(cutoff.getNumSteps(), std::numeric_limits<int>::max());
    // A default equal to the starting value 0 still leaves the scaled value in step.
    EXPECT_FLOAT_EQ(cutoff.getScaledValue(), 20.0f);

    QMParameter curve("Attack Curve", 0.75f, mapCurve, unmapCurve, "", "Attack_Curve");
    EXPECT_EQ(curve.xmlKey, "Attack_Curve");
    EXPECT_FLOAT_EQ(curve.getValue(), 0.75f);
    // The scaled value is derived during construction: 0.75 becomes 3 without a setter call.
    EXPECT_FLOAT_EQ(curve.getScaledValue(), 3.0f);
    EXPECT_FLOAT_EQ(curve.getDefaultValue(), 0.75f);
}

TEST(QMParameterTest, NormalisedStoreClampsIgnoresNaNAndSkipsUnchangedValues)
{
    QMParameter p("P", 0.5f, mapPercent, unmapPercent, "", "xml");

    p.setValue(5.0f);
    EXPECT_FLOAT_EQ(p.getValue(), 1.0f);
    EXPECT_FLOAT_EQ(p.getScaledValue(), 100.0f);
    p.setValue(-1.0f);
    EXPECT_FLOAT_EQ(p.getValue(), 0.0f);
    p.setValue(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(p.getValue(), 1.0f);
    // The value was 1 before this call, and NaN leaves it there instead of being clamped to an
    // end.
    p.setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(p.getValue(), 1.0f);
    EXPECT_FLOAT_EQ(p.getScaledValue(), 100.0f);

    // The same normalised value again changes nothing, not even a scaled value set out of step.
    p.setScaledValue(42.0f, false);
    p.setNormalisedValue(1.0f, true);
    // Had the setter recomputed the scaled value, it would be 100 again.
    EXPECT_FLOAT_EQ(p.getScaledValue(), 42.0f);
}

TEST(QMParameterTest, ScaledStoreKeepsTheValueAsPassedAndClampedStoreUsesTheMapRange)
{
    QMParameter p("P", 0.5f, mapPercent, unmapPercent, "", "xml");
    // The two sides part here: 150 is kept as passed while the normalised value clamps to 1.
    p.setScaledValue(150.0f, true);
    EXPECT_FLOAT_EQ(p.getScaledValue(), 150.0f);
    EXPECT_FLOAT_EQ(p.getValue(), 1.0f);

    // A decreasing map: the range is swapped before clamping.
    QMParameter decay("Decay Curve", 0.5f, mapCurveInverted, unmapCurveInverted, "", "xml");
    // The map runs from 6 down to -6, so 9 clamps to 6, which is the normalised value 0.
    decay.setScaledValueClamped(9.0f, true);
    EXPECT_FLOAT_EQ(decay.getScaledValue(), 6.0f);
    EXPECT_FLOAT_EQ(decay.getValue(), 0.0f);
    decay.setScaledValueClamped(-9.0f, true);
    EXPECT_FLOAT_EQ(decay.getScaledValue(), -6.0f);
    EXPECT_FLOAT_EQ(decay.getValue(), 1.0f);
}

TEST(QMParameterTest, TextFollowsTheUnitLabel)
{
    struct Case
    {
        // Labels are matched case-sensitively: "db" gets the general format with three decimals,
        // not the one for "dB".
        const char* label;
        float value;
        // Without a label this caps the decimals: 0.25 prints as "0.250" with 100 and as "0.3"
        // with 1, and 2.5 prints as "3" with 0.
        int maximumLength;
        const char* text;
    };
    // Values labelled "ms" are in seconds: 0.05 prints as "50.0 ms", and 1.5 changes the unit to
    // "1.500 s". Decibels at the floor of -120, or within a small tolerance of it, read "-inf dB".
    // The high-pass label is off at 0 and the low-pass one at 1. Note numbers are cut to an
    // integer and clamped to 0..127, so 61.9 is C#3 and 500 is G8. A bypass value without a name
    // of its own falls back to the general format.
    const Case cases[] = {
        {"dB", -120.0f, 100, "-inf dB"},
        {"dB", -119.99995f, 100, "-inf dB"},
        {"dB", -300.0f, 100, "-inf dB"},
        {"dB", 0.000005f, 100, "0 dB"},
        {"dB", -6.02f, 100, "-6.0 dB"},
        {"dB", -6.25f, 100, "-6.3 dB"},
        {"dB", 150.0f, 100, "150 dB"},
        {"ms", 0.0f, 100, "0 ms"},
        {"ms", 0.0005f, 100, "0.50 ms"},
        {"ms", 0.05f, 100, "50.0 ms"},
        {"ms", 0.25f, 100, "250 ms"},
        {"ms", 1.5f, 100, "1.500 s"},
        {"ms", 12.5f, 100, "12.50 s"},
        {"ms", 150.0f, 100, "150.0 s"},
        {"active", 0.0f, 100, "Disabled"},
        {"active", 1.0f, 100, "Enabled"},
        {"sidechain", 0.0f, 100, "Internal"},
        {"sidechain", 1.0f, 100, "External"},
        {"HzHP", 0.0f, 100, "OFF"},
        {"HzHP", 440.0f, 100, "440Hz"},
        {"HzLP", 1.0f, 100, "OFF"},
        {"HzLP", 0.5f, 100, "0.50Hz"},
        {"MIDI", 60.0f, 100, "C3"},
        {"MIDI", 0.0f, 100, "C-2"},
        {"MIDI", 127.0f, 100, "G8"},
        {"MIDI", 61.9f, 100, "C#3"},
        {"MIDI", 500.0f, 100, "G8"},
        {"MIDI", -7.0f, 100, "C-2"},
        {"Bypass", 0.0f, 100, "Active"},
        {"Bypass", 1.0f, 100, "Bypass"},
        {"Bypass", 2.0f, 100, "MIDI Only"},
        {"Bypass", 3.0f, 100, "3.000 Bypass"},
        {"%", 0.5f, 100, "0.5 %"},
        {"% Bipolar", 0.5f, 100, "50.0 %"},
        {"", 0.25f, 100, "0.250 "},
        {"", 0.25f, 1, "0.3 "},
        {"", -0.25f, 1, "-0.3 "},
        {"", 2.5f, 0, "3 "},
        {"Hz", 440.0f, 100, "440.000 Hz"},
        {"db", 1.0f, 100, "1.000 db"},
    };
    for (const auto& c : cases)
    {
        const auto p = makeLabelled(c.label);
        EXPECT_EQ(p.getText(c.value, c.maximumLength), c.text) << c.label << " " << c.value;
    }
}

TEST(QMParameterTest, SharedTextFormatters)
{
    struct Case
    {
        juce::String actual;
        const char* expected;
    };
    const QMParameter p("P", 0.0f, mapPassThrough, mapPassThrough, "", "xml");
    // Large numbers are cut, not rounded, so 999.9 reads "999Hz". formatFixed rounds halves away
    // from zero and drops the sign of a result that rounds to zero, as -0.04 does. Decibel
    // decimals are chosen before rounding: -99.96 still gets one and becomes "-100.0", while -119
    // gets none.
    const Case cases[] = {
        {QMParameter::formatFrequencyText(440.0f), "440Hz"},
        {QMParameter::formatFrequencyText(1234.5f), "1.23kHz"},
        {QMParameter::formatFrequencyText(15000.0f), "15.0kHz"},
        {QMParameter::formatFrequencyText(5.0f), "5.00Hz"},
        {QMParameter::formatFrequencyText(44.0f), "44.0Hz"},
        {QMParameter::formatFrequencyText(999.9f), "999Hz"},
        {QMParameter::formatPercentText(0.9995f), "100%"},
        {QMParameter::formatPercentText(0.5f), "50.0%"},
        {QMParameter::formatPercentText(0.0f), "0.0%"},
        {QMParameter::formatKiloText(440.7f), "440"},
        {QMParameter::formatKiloText(1230.0f), "1.23k"},
        {QMParameter::formatKiloText(15000.0f), "15.0k"},
        {QMParameter::formatFixed(0.125, 2), "0.13"},
        {QMParameter::formatFixed(-0.125, 2), "-0.13"},
        {QMParameter::formatFixed(8.5, 0), "9"},
        {QMParameter::formatFixed(-8.5, 0), "-9"},
        {QMParameter::formatFixed(-0.04, 1), "0.0"},
        {QMParameter::formatFixed(0.05, 3), "0.050"},
        {QMParameter::formatFixed(1234567.0, 1), "1234567.0"},
        {QMParameter::formatTruncated(-7.9), "-7"},
        {QMParameter::formatTruncated(-0.5), "0"},
        {p.formatDecibelText(-119.0f), "-119"},
        {p.formatDecibelText(-99.96f), "-100.0"},
        {QMParameter::getNoteNameText(std::numeric_limits<float>::quiet_NaN()), "C-2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(QMParameterTest, HostTextAcceptsOnlyPlainNumbersInsideTheMapRange)
{
    QMParameter percent("P", 0.3f, mapPercent, unmapPercent, "", "xml");
    struct Case
    {
        const char* text;
        float expected;
    };
    // An empty text counts as 0. A unit, a word or a number outside 0..100 is refused, and the
    // current value 0.3 is the answer.
    const Case cases[] = {
        {"50", 0.5f}, {"100", 1.0f}, {"", 0.0f},     {"12.5", 0.125f},
        {"-6", 0.3f}, {"abc", 0.3f}, {"50 %", 0.3f}, {"150", 0.3f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(percent.getValueForText(c.text), c.expected) << c.text;

    // A decreasing map accepts no typed number.
    QMParameter decay("Decay Curve", 0.25f, mapCurveInverted, unmapCurveInverted, "", "xml");
    // 3 lies between this map's ends, 6 and -6, and the answer is still the current 0.25.
    EXPECT_FLOAT_EQ(decay.getValueForText("3"), 0.25f);

    // A to-map without an answer inside its range leaves the host at the current value.
    QMParameter release("Release", 0.5f, mapSquareTime2s, unmapSquareTime2sMs, "", "xml");
    EXPECT_FLOAT_EQ(release.getValueForText("0.5"), 0.5f);

    // A refused text answers the value the DSP hears.
    FakePinRegistry row;
    percent.createModulationPin(&row, 0.5f, 0.95f);
    // getValueForText stored none of the texts above, so the value is still 0.3 and the answer
    // below is 0.3 + 0.2.
    percent.getModulationPin()->setSum(0.2f);
    EXPECT_FLOAT_EQ(percent.getValueForText("abc"), 0.5f);
}

TEST(QMParameterTest, TypedLabelTextGoesThroughTheLeadingNumber)
{
    QMParameter predelay("Pre-Delay", 0.0f, mapCubeHalfSecond, unmapCubeHalfSecondMs, "ms", "xml");
    // The typed number is in milliseconds and the map in seconds: 0.5 x³ = 0.25 gives x = 0.7937.
    predelay.setValueFromText("250 ms");
    EXPECT_NEAR(predelay.getValue(), 0.7937005f, 1e-6f);
    EXPECT_NEAR(predelay.getScaledValue(), 0.25f, 1e-6f);
    EXPECT_EQ(predelay.getCurrentValueText(100), "250 ms");

    QMParameter percent("P", 0.3f, mapPercent, unmapPercent, "", "xml");
    // Unlike the host's text entry, this setter reads a text without a number as 0 and stores it.
    percent.setValueFromText("abc");
    EXPECT_FLOAT_EQ(percent.getValue(), 0.0f);
    percent.setValueFromText("75");
    EXPECT_FLOAT_EQ(percent.getValue(), 0.75f);
    // "nan" differs from "abc" in that the value stays at 0.75.
    percent.setValueFromText("nan");
    EXPECT_FLOAT_EQ(percent.getValue(), 0.75f);

    // Below the to-map's floor there is no number, and the value stays.
    QMParameter release("Release", 0.5f, mapSquareTime2s, unmapSquareTime2sMs, "ms", "xml");
    release.setValueFromText("0.5");
    EXPECT_FLOAT_EQ(release.getValue(), 0.5f);
}

TEST(QMParameterTest, NameFallsBackToTheShortNameAndNeverToAnEmptyOne)
{
    QMParameter p("Attack Curve", 0.5f, mapCurve, unmapCurve, "", "Attack_Curve");
    p.shortName = "AtkCurve";
    EXPECT_EQ(p.getName(100), "Attack Curve");
    // The name has exactly 12 characters, and a name that just fits is used.
    EXPECT_EQ(p.getName(12), "Attack Curve");
    // The short name is returned whole although its 8 characters exceed the limit of 3.
    EXPECT_EQ(p.getName(3), "AtkCurve");

    p.shortName = {};
    EXPECT_EQ(p.getName(3), "Attack Curve");
}

TEST(QMParameterTest, RandomGeneratorStepsAndUniformValues)
{
    ParameterRandomGenerator generator;
    generator.setSeed(1);
    // From a seed of 1 the first step yields the multiplier itself.
    EXPECT_EQ(generator.next(), 2891336453u);
    // The next state is the multiplier squared; unsigned 32-bit arithmetic wraps, which keeps the
    // low 32 bits.
    const uint32_t second = 2891336453u * 2891336453u;
    // Dropping 9 bits leaves 23, which a float holds exactly, and dividing by 2^23 keeps the
    // result below 1.
    const float expected = (float)(second >> 9) / 8388608.0f;
    EXPECT_FLOAT_EQ(generator.nextUniform(), expected);
    EXPECT_EQ(generator.getState(), second);

    for (int i = 0; i < 1000; ++i)
    {
        const float u = generator.nextUniform();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }

    ParameterRandomGenerator a, b;
    // Generators that are not seeded start in different states, so two parameters do not draw the
    // same sequence.
    EXPECT_NE(a.getState(), b.getState());
}

TEST(QMParameterTest, RandomisationStaysInsideTheWindowAroundTheCentre)
{
    struct Case
    {
        float centre, rangeMinimum, rangeMaximum, lo, hi;
    };
    // The window is the centre plus and minus the depth of 0.1, cut to the random range after that
    // range is widened to include the centre. For a centre of 0.05 and a range of 0.3..1 the range
    // becomes 0.05..1 and the window 0.05..0.15. For 0.95 with a range of 0..0.5 it is 0.85..0.95.
    const Case cases[] = {
        {0.5f, 0.0f, 1.0f, 0.4f, 0.6f},
        {0.05f, 0.3f, 1.0f, 0.05f, 0.15f},
        {0.95f, 0.0f, 0.5f, 0.85f, 0.95f},
        {0.02f, 0.0f, 1.0f, 0.0f, 0.12f},
    };
    QMParameter::randomizationDepth = 0.1f;
    QMParameter::driftPrevention = true;
    for (const auto& c : cases)
    {
        QMParameter p("P", c.centre, mapPassThrough, mapPassThrough, "", "xml");
        p.randomMinimum = c.rangeMinimum;
        p.randomMaximum = c.rangeMaximum;
        p.random.setSeed(12345);
        // A second generator with the same seed predicts each draw, which also shows that
        // randomize() takes exactly one number per call.
        ParameterRandomGenerator mirror;
        mirror.setSeed(12345);
        float seenLo = 1.0f, seenHi = 0.0f;
        for (int i = 0; i < 400; ++i)
        {
            p.randomize();
            const float v = p.getValue();
            EXPECT_FLOAT_EQ(v, c.lo + (c.hi - c.lo) * mirror.nextUniform());
            ASSERT_GE(v, c.lo - 1e-6f);
            ASSERT_LT(v, c.hi + 1e-6f);
            seenLo = std::min(seenLo, v);
            seenHi = std::max(seenHi, v);
            // Drift prevention keeps the centre.
            ASSERT_FLOAT_EQ(p.getUnrandomizedValue(), c.centre);
        }
        // Both ends of the window are nearly reached, so the draws do not gather around the
        // centre.
        EXPECT_LT(seenLo, c.lo + 0.01f);
        EXPECT_GT(seenHi, c.hi - 0.01f);

        p.restoreUnrandomizedValue();
        EXPECT_FLOAT_EQ(p.getValue(), c.centre);
    }
}

TEST(QMParameterTest, RandomisationSkipsLockedParametersAndDriftsWithoutPrevention)
{
    QMParameter::randomizationDepth = 0.1f;
    QMParameter::driftPrevention = true;

    QMParameter locked("A", 0.5f, mapPassThrough, mapPassThrough, "", "xml");
    locked.locked = true;
    QMParameter lockedInState("B", 0.5f, mapPassThrough, mapPassThrough, "", "xml");
    lockedInState.lockedInState = true;
    QMParameter separate("C", 0.5f, mapPassThrough, mapPassThrough, "", "xml");
    separate.separatelyRandomized = true;
    QMParameter fixed("D", 0.5f, mapPassThrough, mapPassThrough, "", "xml");
    fixed.randomizable = false;
    // Any one of the four flags is enough to keep the value.
    for (auto* p : {&locked, &lockedInState, &separate, &fixed})
    {
        p->randomize();
        EXPECT_FLOAT_EQ(p->getValue(), 0.5f);
    }

    QMParameter::driftPrevention = false;
    QMParameter drifting("E", 0.5f, mapPassThrough, mapPassThrough, "", "xml");
    drifting.random.setSeed(99);
    drifting.randomize();
    EXPECT_NE(drifting.getValue(), 0.5f);
    // Without prevention the centre follows the drawn value, so the next window would lie around
    // the new place.
    EXPECT_FLOAT_EQ(drifting.getUnrandomizedValue(), drifting.getValue());
    // The setting is static and would otherwise carry over into tests that run later.
    QMParameter::driftPrevention = true;
}

TEST(QMParameterTest, ModulatedReadsOffsetTheNormalisedValueWithoutStoringIt)
{
    QMParameter cutoff("Cutoff", 0.5f, mapCutoff, unmapCutoff, "", "xml");
    EXPECT_FLOAT_EQ(cutoff.getModulatedValue(), mapCutoff(0.5f));

    FakePinRegistry row;
    cutoff.createModulationPin(&row, 0.5f, 0.95f);
    auto* pin = cutoff.getModulationPin();
    ASSERT_NE(pin, nullptr);

    pin->setSum(0.25f);
    // The sum is added before the map is applied: 0.5 + 0.25 = 0.75 goes through mapCutoff, so
    // equal sums move the frequency by different amounts.
    EXPECT_FLOAT_EQ(cutoff.getModulatedValue(), mapCutoff(0.75f));
    EXPECT_FLOAT_EQ(cutoff.getModulatedNormalisedValue(), 0.75f);
    // Passing true leaves the modulation out of the read.
    EXPECT_FLOAT_EQ(cutoff.getModulatedValue(true), mapCutoff(0.5f));
    pin->setSum(2.0f);
    EXPECT_FLOAT_EQ(cutoff.getModulatedValue(), 20000.0f);
    EXPECT_FLOAT_EQ(cutoff.getModulatedNormalisedValue(), 1.0f);
    pin->setSum(-2.0f);
    EXPECT_FLOAT_EQ(cutoff.getModulatedNormalisedValue(), 0.0f);

    // The pin still holds -2 here; being inactive is what takes it out of the result.
    pin->setActive(false);
    EXPECT_FLOAT_EQ(cutoff.getModulatedValue(), mapCutoff(0.5f));
    pin->setActive(true);

    // Per voice: the voice's own sum, or the pin's when the pin is mono.
    pin->setSum(0.0f);
    pin->setVoiceSum(3, 0.1f);
    // Voice 3 reads 0.5 + 0.1, while voice 4 has no sum of its own and stays at 0.5.
    EXPECT_FLOAT_EQ(cutoff.getModulatedNormalisedValueForVoice(3), 0.6f);
    EXPECT_FLOAT_EQ(cutoff.getModulatedValueForVoice(3), mapCutoff(0.6f));
    EXPECT_FLOAT_EQ(cutoff.getModulatedNormalisedValueForVoice(4), 0.5f);
    // A voice's sum does not reach the read that names no voice.
    EXPECT_FLOAT_EQ(cutoff.getModulatedValue(), mapCutoff(0.5f));
    pin->setMono(true);
    pin->setSum(-0.1f);
    // A mono pin overrides the voice: 0.5 - 0.1 = 0.4, although voice 3 still has its own 0.1.
    EXPECT_FLOAT_EQ(cutoff.getModulatedNormalisedValueForVoice(3), 0.4f);

    EXPECT_FLOAT_EQ(cutoff.getValue(), 0.5f);
    EXPECT_FLOAT_EQ(cutoff.getScaledValue(), mapCutoff(0.5f));
}

TEST(QMParameterTest, ModulationPinIsReplacedInTheRowsList)
{
    QMParameter p("Cutoff", 0.5f, mapCutoff, unmapCutoff, "", "FiltCutoff");
    // Without a registry no pin is created, so callers have to expect null.
    p.createModulationPin(nullptr, 0.5f, 0.95f);
    EXPECT_EQ(p.getModulationPin(), nullptr);

    FakePinRegistry row;
    p.createModulationPin(&row, 0.5f, 0.95f);
    auto* first = p.getModulationPin();
    ASSERT_EQ(row.pins.size(), 1u);
    EXPECT_EQ(first->getParameterXmlName(), "FiltCutoff");
    EXPECT_FLOAT_EQ(first->getRelativeX(), 0.5f);
    EXPECT_FLOAT_EQ(first->getRelativeY(), 0.95f);

    // The new pin takes the place of the old one in the row instead of joining it. The pin is
    // fetched again below because the earlier pointer names the replaced one.
    p.createModulationPin(&row, 0.25f, 0.5f);
    ASSERT_EQ(row.pins.size(), 1u);
    EXPECT_EQ(row.pins[0], p.getModulationPin());
    EXPECT_FLOAT_EQ(p.getModulationPin()->getRelativeX(), 0.25f);
}

namespace
{
// Records the hook's arguments and does not forward to the base class, so the checks see the calls
// alone.
class RecordingProcessor : public ZeziAudioProcessor
{
public:
    int calls = 0;
    QMParameter* lastParameter = nullptr;
    // Lies outside 0..1, so it cannot be mistaken for a normalised value.
    float lastValue = -1.0f;
    void parameterChanged(QMParameter* parameter, float value) override
    {
        ++calls;
        lastParameter = parameter;
        lastValue = value;
    }
};
} // namespace

TEST(QMParameterTest, SetValueCallsTheOwnersHookEvenWhenNothingChanges)
{
    RecordingProcessor processor;
    QMParameter p("P", 0.5f, mapPassThrough, mapPassThrough, "", "xml");
    // The owner is set by hand, and the processor is declared first so that it outlives the
    // parameter.
    p.owner = &processor;

    // Setting the current value stores nothing new, but the hook still runs.
    p.setValue(0.5f);
    EXPECT_EQ(processor.calls, 1);
    EXPECT_EQ(processor.lastParameter, &p);
    p.setValue(1.5f);
    EXPECT_EQ(processor.calls, 2);
    // The hook receives the value as passed, 1.5, while the parameter stores the clamped 1.
    EXPECT_FLOAT_EQ(processor.lastValue, 1.5f);
    EXPECT_FLOAT_EQ(p.getValue(), 1.0f);
}

TEST(QMParameterTest, EveryKindTakesItsNameAsKeyForTheKeyXml)
{
    struct Kind
    {
        std::unique_ptr<QMParameter> parameter;
        const char* name;
    };
    std::vector<Kind> kinds;
    // Takes ownership of the raw pointer, so the vector frees the parameters when the test ends.
    auto add = [&kinds](QMParameter* p, const char* name)
    {
        kinds.push_back({std::unique_ptr<QMParameter>(p), name});
    };
    add(new QMParameter("General", 0.5f, mapPassThrough, mapPassThrough, "", "xml"), "General");
    add(new QMParameterGain("Gain", "xml", 0.7f, mapOutputGain, unmapOutputGain), "Gain");
    add(new QMVeskGainParam("Drive", "xml", 0.5f), "Drive");
    add(new QMParameterPercent("Share", 0.5f, "xml"), "Share");
    add(new QMParameterComboBox("MODE", 0.0f, 8, "xml"), "MODE");
    add(new QMParameterBoolean("MONO", 0.0f, "", "xml"), "MONO");
    add(new QMParameterIntRange("Steps", 1, 16, 4, "xml"), "Steps");
    add(new QMPitchShiftParam("Shift", "xml", 2), "Shift");
    // The cast gives the null a definite pointer type; the test reads just the key afterwards.
    add(new QMQuantizedFreqParam((QMTempoSync*)nullptr, "Rate", "xml", 0.5f), "Rate");
    add(new QMParameterDelayTime((QMTempoSync*)nullptr, "Delay", 0.5f, "xml"), "Delay");
    for (const auto& k : kinds)
        EXPECT_EQ(k.parameter->xmlKey, k.name);
    EXPECT_EQ(QMVeskGainParam("Drive", "DriveKey", 0.5f).xmlKey, "DriveKey") << "other keys stay as given";
}
