/*
 * Follows time parameters from knob position to seconds and text and back again. A plain seconds
 * parameter takes its curve from a pair of map functions, while the delay time and delay spread
 * switch between tempo divisions, looked up through a shared tempo object, and a free cubic range
 * up to about ten seconds. The spread adds a sign by splitting the knob at its centre. Mode
 * switches change what later calls to setValueFromText and getText mean, so each block sets its
 * mode first.
 */
#include "ParameterTestSupport.h"

#include "processor/parameters/QMTempoSync.h"
#include "processor/parameters/QMTimeParameters.h"
#include "processor/parameters/QMValueMaps.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(QMTimeParamTest, SecondsKind)
{
    // The forward map yields seconds and the inverse takes milliseconds, as the text does. The
    // curve is 0.5 * x^3, so 250 ms is the cube root of 0.5, about 0.7937.
    QMParameterSeconds predelay("Pre-Delay", 0.0f, mapCubeHalfSecond, unmapCubeHalfSecondMs);
    EXPECT_EQ(predelay.paramID, "Threshold");
    EXPECT_EQ(predelay.getName(100), "Pre-Delay");
    EXPECT_EQ(predelay.xmlKey, "Pre-Delay");
    EXPECT_EQ(predelay.getText(0.0f, 100), "0 ms");
    EXPECT_EQ(predelay.getText(1.0f, 100), "500 ms");

    predelay.setValueFromText("250");
    EXPECT_NEAR(predelay.getValue(), 0.7937005f, 1e-6f);
    EXPECT_EQ(predelay.getCurrentValueText(100), "250 ms");
}

TEST(QMTimeParamTest, DelayTimeSyncedAndFree)
{
    QMTempoSync tempo;
    // 13/19 is the stored position of the quarter note, entry 13 of the fast division list.
    QMParameterDelayTime time(&tempo, "Delay Time", 13.0f / 19.0f, "DelayTime");
    EXPECT_EQ(time.paramID, "Delay Time");
    EXPECT_EQ(time.getName(100), "DelayTime");
    EXPECT_EQ(time.getName(3), "Ratio");
    EXPECT_TRUE(time.isSynced());

    // Synced at 120 BPM: the quarter note.
    EXPECT_EQ(time.getText(13.0f / 19.0f, 100), "1/4th");
    EXPECT_FLOAT_EQ(time.getScaledValue(), 0.5f);
    // No setter is called on the parameter after this change: the synced value is worked out from
    // the tempo object at the time of the call. Asking twice must give the same answer.
    tempo.tempo = 60.0f;
    EXPECT_FLOAT_EQ(time.getTempoSyncedValue(), 1.0f);
    EXPECT_FLOAT_EQ(time.getTempoSyncedValue(), 1.0f);

    struct ParseCase
    {
        const char* text;
        float normalised;
    };
    // While synced, typed text is looked up as a fast division, and text that matches nothing
    // lands on entry 10.
    for (const auto& c : {ParseCase{"1/32nd", 4.0f / 19.0f}, ParseCase{"1/8th D", 12.0f / 19.0f},
                          ParseCase{"whatever", 10.0f / 19.0f}})
    {
        time.setValueFromText(c.text);
        EXPECT_FLOAT_EQ(time.getValue(), c.normalised) << c.text;
    }

    // Free: milliseconds unless the text names seconds.
    EXPECT_TRUE(time.setSynced(false));
    EXPECT_FALSE(time.setSynced(false));
    // Free time is 0.001 + 10 * x^3 seconds, so typing first takes off the 1 ms floor: 250 ms
    // gives the cube root of 249/10000. "0.5" is half a millisecond, below that floor, and must
    // end at 0 rather than at a negative root.
    const ParseCase freeCases[] = {
        {"250", std::cbrt(249.0f / 10000.0f)},
        {"0.25 s", std::cbrt(0.249f / 10.0f)},
        {"25ms", std::cbrt(24.0f / 10000.0f)},
        {"2 sec", std::cbrt(1.999f / 10.0f)},
        {"0.5", 0.0f},
    };
    for (const auto& c : freeCases)
    {
        time.setValueFromText(c.text);
        EXPECT_NEAR(time.getValue(), c.normalised, 1e-6f) << c.text;
    }

    time.setValue(1.0f);
    EXPECT_FLOAT_EQ(time.getScaledValue(), 10.001f);
    EXPECT_EQ(time.getText(1.0f, 100), "10.00 s");
    time.setValue(0.0f);
    EXPECT_FLOAT_EQ(time.getScaledValue(), 0.001f);
    EXPECT_EQ(time.getText(0.0f, 100), "1.00 ms");

    // Out-of-range stores are clamped.
    time.setValue(5.0f);
    EXPECT_FLOAT_EQ(time.getValue(), 1.0f);
    time.setValue(-5.0f);
    EXPECT_FLOAT_EQ(time.getValue(), 0.0f);
}

TEST(QMTimeParamTest, DelayTimeFollowsItsModulatedValue)
{
    QMTempoSync tempo;
    QMParameterDelayTime time(&tempo, "Delay Time", 0.5f, "DelayTime");
    time.setSynced(false);
    FakePinRegistry row;
    time.createModulationPin(&row, 0.5f, 0.95f);
    // 0.5 plus 0.5 puts the modulated position at 1.0, which is 10.001 s.
    time.getModulationPin()->setSum(0.5f);

    EXPECT_FLOAT_EQ(time.getModulatedValue(), 10.001f);
    // The conversions ignore their argument, so even the text shows the modulated time.
    EXPECT_EQ(time.getText(0.0f, 100), "10.00 s");
    // The refresh carries the modulated time into the scaled value, while the stored position
    // stays at 0.5.
    time.refreshScaledValue();
    EXPECT_FLOAT_EQ(time.getScaledValue(), 10.001f);
    EXPECT_FLOAT_EQ(time.getValue(), 0.5f);
}

TEST(QMTimeParamTest, DelaySpreadBipolarAndOneSided)
{
    QMTempoSync tempo;
    QMParameterDelaySpread spread(&tempo, "Spread", 0.5f, "DelaySpread");
    EXPECT_TRUE(spread.isBipolar());
    EXPECT_FLOAT_EQ(spread.getScaledValue(), 0.0f);
    EXPECT_EQ(spread.getText(0.5f, 100), "NONE");

    // Synced, bipolar.
    struct TextCase
    {
        float x;
        const char* text;
        float seconds;
    };
    // The distance from the centre, doubled, is the division's position, and the side gives the
    // sign. 0.5 + 13/19/2 yields 13/19, the quarter note, as +0.5 s; 10/19 on the lower side is
    // the eighth note as -0.25 s.
    const TextCase synced[] = {
        {1.0f, "+1", 2.0f},
        {0.0f, "-1", -2.0f},
        {0.5f + 13.0f / 19.0f / 2.0f, "+1/4th", 0.5f},
        {0.5f - 10.0f / 19.0f / 2.0f, "-1/8th", -0.25f},
    };
    for (const auto& c : synced)
    {
        spread.setValue(c.x);
        EXPECT_EQ(spread.getText(c.x, 100), c.text) << c.x;
        EXPECT_NEAR(spread.getScaledValue(), c.seconds, 1e-6f) << c.x;
    }

    // The leading minus picks the lower half of the knob; text without a sign goes to the upper
    // half.
    spread.setValueFromText("-1/4th");
    EXPECT_FLOAT_EQ(spread.getValue(), 0.5f - 13.0f / 19.0f / 2.0f);
    spread.setValueFromText("1/4th");
    EXPECT_FLOAT_EQ(spread.getValue(), 0.5f + 13.0f / 19.0f / 2.0f);

    // Free, bipolar.
    spread.setSynced(false);
    // In free mode 0.75 is half of the upper side: 10 * 0.5^3 = 1.25 s. The exact centre has no
    // direction and reads "NONE".
    const TextCase free[] = {
        {1.0f, "+10.00 s", 10.0f},
        {0.0f, "-10.00 s", -10.0f},
        {0.75f, "+1.250 s", 1.25f},
        {0.5f, "NONE", 0.0f},
    };
    for (const auto& c : free)
    {
        spread.setValue(c.x);
        EXPECT_EQ(spread.getText(c.x, 100), c.text) << c.x;
        EXPECT_NEAR(spread.getScaledValue(), c.seconds, 1e-5f) << c.x;
    }
    spread.setValueFromText("-1.250 s");
    EXPECT_NEAR(spread.getValue(), 0.5f - std::cbrt(1.249f / 10.0f) / 2.0f, 1e-6f);
    // Spaces before and after the minus sign must not hide it from the parser.
    spread.setValueFromText(" - 250 ms");
    EXPECT_NEAR(spread.getValue(), 0.5f - std::cbrt(249.0f / 10000.0f) / 2.0f, 1e-6f);

    // One-sided: a delay time whose text reads x itself.
    spread.setBipolar(false);
    spread.refreshScaledValue();
    // With one side, 0 is the 1 ms floor at the bottom of the range and no longer the largest
    // negative spread.
    spread.setValue(0.0f);
    EXPECT_FLOAT_EQ(spread.getScaledValue(), 0.001f);
    EXPECT_EQ(spread.getText(0.0f, 100), "1.00 ms");
    EXPECT_EQ(spread.getText(1.0f, 100), "10.00 s");
    spread.setValueFromText("250");
    EXPECT_NEAR(spread.getValue(), std::cbrt(249.0f / 10000.0f), 1e-6f);

    spread.setValue(9.0f);
    EXPECT_FLOAT_EQ(spread.getValue(), 1.0f);
}
