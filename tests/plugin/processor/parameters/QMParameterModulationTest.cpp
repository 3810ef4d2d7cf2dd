/*
 * Exercises the macro controls, shown as percentages, and the modulation rate and duration
 * parameters. A rate or duration reads its normalised value in one of two ways: free, through a
 * map to Hz or seconds, or synced, as an index into the slow tempo divisions. Durations run
 * through the divisions in the opposite direction to rates. Typed text takes the same two paths
 * back to a normalised value, so texts and values are checked in both directions.
 */
#include "processor/parameters/QMParameterModulation.h"
#include "processor/parameters/QMParameterModulationFrequency.h"
#include "processor/parameters/QMTempoSync.h"
#include "processor/parameters/QMValueMaps.h"

#include <gtest/gtest.h>

#include <memory>

TEST(QMParameterModulation, MacrosAreNamedAndKeyedByTheirNumber)
{
    std::vector<QMParameter*> list;
    createMacroParameters(list);
    ASSERT_EQ(list.size(), 32u);
    for (int i = 0; i < 32; ++i)
    {
        // The list holds raw pointers; each pass takes one over and frees its macro at the end.
        std::unique_ptr<QMParameter> owned(list[(size_t)i]);
        auto* macro = dynamic_cast<QMParameterModulation*>(owned.get());
        ASSERT_NE(macro, nullptr);
        // Indices count from 0 and names from 1, so macro 0 is "Macro 1" with the key
        // "ModControl1".
        const juce::String n(i + 1);
        EXPECT_EQ(macro->macroIndex, i);
        EXPECT_EQ(macro->indexText, n);
        EXPECT_EQ(macro->getName(100), "Macro " + n);
        EXPECT_EQ(macro->paramID, "Macro " + n);
        EXPECT_EQ(macro->xmlKey, "ModControl" + n);
        EXPECT_EQ(macro->shortName, "ModCtrl" + n);
        // "Macro 1" has seven characters and misses the limit of 5, so the short name is returned,
        // even though it is longer still.
        EXPECT_EQ(macro->getName(5), "ModCtrl" + n);
        EXPECT_EQ(macro->unitLabel, "%");
        EXPECT_EQ(macro->getNumSteps(), QMParameter::continuousSteps);
        EXPECT_EQ(macro->getValue(), 0.0f);
        EXPECT_EQ(macro->getScaledValue(), 0.0f);
        EXPECT_EQ(macro->getDefaultValue(), 0.0f);
        EXPECT_EQ(macro->randomMinimum, 0.0f);
        EXPECT_EQ(macro->randomMaximum, 1.0f);
        EXPECT_TRUE(macro->randomizable);
        EXPECT_TRUE(macro->lockable);
        EXPECT_TRUE(macro->isAutomatable());
    }
}

TEST(QMParameterModulation, PercentTextsAndTypedValues)
{
    QMParameterModulation macro(0);
    struct Case
    {
        float x;
        const char* text;
    };
    // 0.12345 is 12.345 % and keeps one decimal. 0.9995 already prints as "100%", without the
    // decimal that smaller values carry.
    const Case cases[] = {{0.0f, "0.0%"},    {0.25f, "25.0%"},  {0.5f, "50.0%"}, {0.12345f, "12.3%"},
                          {0.999f, "99.9%"}, {0.9995f, "100%"}, {1.0f, "100%"}};
    for (const auto& c : cases)
        EXPECT_EQ(macro.getText(c.x, 100), c.text) << c.x;

    macro.setValueFromText("50");
    EXPECT_EQ(macro.getValue(), 0.5f);
    EXPECT_EQ(macro.getScaledValue(), 0.5f);
    // The unit is skipped and 250 / 100 = 2.5 clamps to 1.
    macro.setValueFromText("250 %");
    EXPECT_EQ(macro.getValue(), 1.0f);
    // The host's text entry takes plain numbers inside the scaled range only; others answer the value.
    EXPECT_FLOAT_EQ(macro.getValueForText("25"), 1.0f);
}

TEST(QMParameterModulationFrequency, UnitTextFollowsTheKey)
{
    // Declared before the parameters that are given its address, so it is destroyed after them.
    QMTempoSync tempo;
    QMParameterModulationFrequency freq("FREQ", 0.3688f, mapCube20, unmapCube20, "", "FREQ", false, &tempo);
    QMParameterModulationFrequency dur("DUR", 0.5f, mapTimes4, unmapTimes4, "", "DUR", false, &tempo);
    EXPECT_EQ(freq.unitText, "Hz");
    EXPECT_EQ(dur.unitText, "S");
    // The inverse map is kept for typed text, while the parameter's own map back to 0..1 passes
    // values through.
    EXPECT_EQ(freq.to0to1, &mapPassThrough);
    EXPECT_EQ(freq.typedTextMap, &unmapCube20);
    EXPECT_EQ(freq.getCurrentValueText(100), "1.00 Hz");
    EXPECT_EQ(dur.getCurrentValueText(100), "2.00 S");
}

TEST(QMParameterModulationFrequency, FreeTextsUseDecimalsBySize)
{
    QMTempoSync tempo;
    QMParameterModulationFrequency dur("DUR", 0.5f, mapTimes4, unmapTimes4, "", "DUR", false, &tempo);
    struct Case
    {
        float x;
        const char* text;
    };
    // 4x: three decimals below 1, two below 10, one from 10 up.
    const Case cases[] = {
        {0.0f, "0.000 S"}, {0.1f, "0.400 S"}, {0.2499f, "1.000 S"}, {0.25f, "1.00 S"}, {1.0f, "4.00 S"}};
    // The unrounded value picks the decimals: 4 x 0.2499 = 0.9996 is still below 1, so it prints
    // as "1.000" with three.
    for (const auto& c : cases)
        EXPECT_EQ(dur.getText(c.x, 100), c.text) << c.x;

    QMParameterModulationFrequency wide("FREQ", 0.5f, mapCube72, unmapCube72, "", "FREQ", false, &tempo);
    EXPECT_EQ(wide.getText(1.0f, 100), "72.0 Hz");
    EXPECT_EQ(wide.getText(0.5f, 100), "9.00 Hz");
}

TEST(QMParameterModulationFrequency, SyncedTextsNameSlowDivisions)
{
    QMTempoSync tempo;
    QMParameterModulationFrequency freq("FREQ", 0.3688f, mapCube20, unmapCube20, "", "FREQ", true, &tempo);
    QMParameterModulationFrequency dur("DUR", 0.5f, mapTimes4, unmapTimes4, "", "DUR", true, &tempo);
    struct Case
    {
        float x;
        int freqIndex;
        int durIndex;
    };
    // Raw indices: 20 (x = 1, or x = 0 for durations) reads as the last division.
    const Case cases[] = {{0.0f, 0, 20}, {0.3688f, 7, 12}, {0.5f, 10, 10}, {0.96f, 19, 0}, {1.0f, 20, 0}};
    // At 0.3688 the rate index is 20 x 0.3688 = 7.38, cut to 7, and the duration index is 20 x
    // 0.6312 = 12.62, cut to 12.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(freq.getDivisionIndex(c.x), c.freqIndex);
        EXPECT_EQ(dur.getDivisionIndex(c.x), c.durIndex);
        // Raw index 20 is one past the last division, 19, and has to be capped before the lookup.
        EXPECT_EQ(freq.getText(c.x, 100), tempo.getSlowDivisionText(juce::jmin(19, c.freqIndex)));
        EXPECT_EQ(dur.getText(c.x, 100), tempo.getSlowDivisionText(juce::jmin(19, c.durIndex)));
    }
    EXPECT_EQ(freq.getText(0.3688f, 100), "1");
}

TEST(QMParameterModulationFrequency, TypedTextFollowsTheMode)
{
    QMTempoSync tempo;
    QMParameterModulationFrequency freq("FREQ", 0.3688f, mapCube20, unmapCube20, "", "FREQ", false, &tempo);
    freq.setValueFromText("2.5 Hz");
    EXPECT_FLOAT_EQ(freq.getValue(), unmapCube20(2.5f));

    // The mode can change on an existing parameter; the same setter then reads divisions instead
    // of numbers.
    freq.tempoSynced = true;
    freq.setValueFromText("1/4");
    EXPECT_FLOAT_EQ(freq.getValue(), QMTempoSync::divisionFromText("1/4"));
    EXPECT_EQ(freq.getCurrentValueText(100), "1/4");

    QMParameterModulationFrequency dur("DUR", 0.5f, mapTimes4, unmapTimes4, "", "DUR", true, &tempo);
    dur.setValueFromText("1/4");
    // The value is mirrored because durations count the divisions backwards, and the text still
    // reads back as "1/4".
    EXPECT_FLOAT_EQ(dur.getValue(), 1.0f - QMTempoSync::divisionFromText("1/4"));
    EXPECT_EQ(dur.getCurrentValueText(100), "1/4");
}
