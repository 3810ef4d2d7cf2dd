/*
 * Checks the integer, decibel, ratio, gain, multiplier and equaliser parameters by comparing
 * normalised values with their texts and typed texts with the normalised values they store. The
 * map functions handed to some constructors decide both the range and the wording at its bottom
 * end. Where a setter changes a parameter's state, the checks after it rely on that order, most of
 * all in the equaliser test, whose bands read one another's values.
 */
#include "processor/parameters/QMLevelParameters.h"
#include "processor/parameters/QMParameterIntRange.h"
#include "processor/parameters/QMValueMaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace
{
struct TextCase
{
    float x;
    const char* text;
};

// The text is asked for the value passed in, not the stored one, so the parameter can be const and
// the order of the cases does not matter.
void expectTexts(const QMParameter& parameter, std::initializer_list<TextCase> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(parameter.getText(c.x, 100), c.text) << parameter.getName(100) << " at " << c.x;
}
} // namespace

TEST(QMLevelParamTest, IntegerRange)
{
    QMParameterIntRange steps("Steps", 1, 16, 4, "NumSteps");
    // (4 - 1) / (16 - 1) = 0.2: the default is given as an integer and kept normalised.
    EXPECT_FLOAT_EQ(steps.getDefaultValue(), 0.2f);
    EXPECT_FLOAT_EQ(steps.getScaledValue(), 4.0f);
    EXPECT_EQ(steps.xmlKey, "NumSteps");
    EXPECT_EQ(steps.getNumSteps(), QMParameter::continuousSteps);
    // Rounds to the nearest integer: 0.5 gives 1 + 7.5 = 8.5 and reads 9, while 0.49 gives 8.35
    // and reads 8.
    expectTexts(steps, {{0.2f, "4"}, {0.5f, "9"}, {0.49f, "8"}, {0.0f, "1"}, {1.0f, "16"}});

    steps.setValueFromText("12");
    EXPECT_FLOAT_EQ(steps.getValue(), 11.0f / 15.0f);
    EXPECT_FLOAT_EQ(steps.getScaledValue(), 12.0f);

    QMParameterIntRange negative("Offset", -3, 3, 0, "Offset");
    // Halves round away from zero, so 0.25 gives -3 + 1.5 = -1.5 and reads -2.
    expectTexts(negative, {{0.5f, "0"}, {0.0f, "-3"}, {0.25f, "-2"}});

    // Bounds must be strictly rising: equal ones would leave a span of zero to divide by.
    EXPECT_THROW(QMParameterIntRange("Empty", 5, 5, 5, "Empty"), std::invalid_argument);
    EXPECT_THROW(QMParameterIntRange("Reversed", 5, 1, 3, "Reversed"), std::invalid_argument);
}

TEST(QMLevelParamTest, DecibelAndThresholdTexts)
{
    QMParameterDB level("Level", 0.5f);
    EXPECT_FLOAT_EQ(level.getScaledValue(), -45.0f);
    // Linear from -90 to 0 dB, with the bottom shown as -inf. Below ten in size one decimal is
    // kept; otherwise the number is cut, so 0.001 gives -89.91 and reads -89.
    expectTexts(level, {{0.0f, "-inf dB"},
                        {0.95f, "-4.5 dB"},
                        {0.5f, "-45 dB"},
                        {1.0f, "0.0 dB"},
                        {0.9f, "-9.0 dB"},
                        {0.001f, "-89 dB"}});
    level.setValueFromText("-45");
    EXPECT_FLOAT_EQ(level.getValue(), 0.5f);
    // Lies under the floor of -90 dB and clamps to 0.
    level.setValueFromText("-100 dB");
    EXPECT_FLOAT_EQ(level.getValue(), 0.0f);

    QMParameterThreshold limiter(0.875f, mapLinearDb24, unmapLinearDb24);
    EXPECT_EQ(limiter.getName(100), "Threshold");
    EXPECT_EQ(limiter.shortName, "Thresh");
    EXPECT_EQ(limiter.xmlKey, "Thresh");
    EXPECT_FLOAT_EQ(limiter.getScaledValue(), -3.0f);
    // 24 * 0.875 - 24 = -3. The bottom of this range is a real level and reads as a number, while
    // the 80 dB map below reads -inf there.
    expectTexts(limiter, {{0.0f, "-24 dB"}, {0.875f, "-3.0 dB"}});

    QMParameterThreshold gate(1.0f, mapLinearDb80, unmapLinearDb80);
    expectTexts(gate, {{0.0f, "-inf dB"}, {0.5f, "-40 dB"}});
}

TEST(QMLevelParamTest, CompressorRatioTexts)
{
    QMParameterCompressorRatio ratio;
    EXPECT_EQ(ratio.getName(100), "Ratio");
    EXPECT_EQ(ratio.xmlKey, "Ratio");
    EXPECT_FLOAT_EQ(ratio.getScaledValue(), 1.0f);
    // A fourth-power map from 1 to 100: 0.5 gives 1 + 99 * 0.0625 = 7.1875.
    expectTexts(ratio, {{0.0f, "1"}, {0.5f, "7.19"}, {1.0f, "100"}, {0.8f, "41.6"}, {0.3f, "1.80"}});
    // Typed in full, because the displayed 7.19 would come back as about 0.50005, outside the
    // tolerance.
    ratio.setValueFromText("7.1875");
    EXPECT_NEAR(ratio.getValue(), 0.5f, 1e-6f);
}

TEST(QMLevelParamTest, GainInDecibels)
{
    QMParameterGain gain("Out Gain", "OutGain", 0.7f, mapOutputGain, unmapOutputGain);
    EXPECT_EQ(gain.shortName, "OutGain");
    EXPECT_EQ(gain.unitLabel, "dB");
    EXPECT_FLOAT_EQ(gain.getScaledValue(), 1.0f);
    // The gain is the cube of x / 0.7. Half of 0.7 gives an eighth, -18.1 dB, and 1 gives about
    // 2.92, 9.3 dB.
    expectTexts(gain, {{0.0f, "-inf dB"}, {0.7f, "0 dB"}, {1.0f, "9.3 dB"}, {0.35f, "-18.1 dB"}});

    gain.setValueFromText("-6");
    EXPECT_NEAR(gain.getValue(), 0.7f * std::cbrt(std::pow(10.0f, -0.3f)), 1e-6f);
    gain.setValueFromText("-inf");
    EXPECT_NEAR(gain.getValue(), 0.0f, 1e-6f);

    QMParameterGain makeup("Out Gain", "xml", 0.5f, mapMakeupGain, unmapMakeupGain);
    // The key argument "xml" is not taken literally: the display name becomes the key.
    EXPECT_EQ(makeup.xmlKey, "Out Gain");
    expectTexts(makeup, {{0.5f, "0 dB"}, {1.0f, "9.0 dB"}});
}

TEST(QMLevelParamTest, MultiplierKinds)
{
    QMVeskGainParam vesk("Drive", "Drive", 0.5f);
    EXPECT_FLOAT_EQ(vesk.getScaledValue(), 1.0f);
    // Two curves meet at 0.5. Below it the gain is 4 * x^2, so 0.1 gives 0.04; above it the gain
    // rises in a straight line to the maximum, so 0.75 gives 1 + 15 / 2 = 8.5.
    expectTexts(vesk, {{0.5f, "1.0x"}, {0.1f, "0.04x"}, {1.0f, "16.0x"}, {0.25f, "0.3x"}, {0.75f, "8.5x"}});
    EXPECT_FLOAT_EQ(vesk.convertTo0to1(16.0f), 1.0f);
    EXPECT_FLOAT_EQ(vesk.convertTo0to1(0.25f), 0.25f);
    vesk.setValueFromText("8.5x");
    EXPECT_FLOAT_EQ(vesk.getValue(), 0.75f);

    // Returns false because 16 is already the maximum.
    EXPECT_FALSE(vesk.setMaximumGain(16.0f));
    EXPECT_TRUE(vesk.setMaximumGain(4.0f));
    EXPECT_FLOAT_EQ(vesk.getScaledValue(), 8.5f); // not re-derived
    // The text uses the new maximum at once, unlike the stored scaled value above.
    EXPECT_EQ(vesk.getText(1.0f, 100), "4.0x");

    QMBipolarMultParam mult("Amount", "Amt", 0.5f);
    EXPECT_EQ(mult.shortName, "Amt");
    expectTexts(mult, {{0.75f, "0.5x"}, {0.0f, "-1.0x"}, {0.5f, "0.0x"}});
    mult.setValueFromText("-0.5");
    EXPECT_FLOAT_EQ(mult.getValue(), 0.25f);
}

TEST(QMLevelParamTest, EqGainAndShareTexts)
{
    QMParameterEQGain low("Low", "LowGain"), mid("Mid", "MidGain"), high("High", "HighGain");
    EXPECT_EQ(low.xmlKey, "LowGain");
    EXPECT_EQ(low.getText(0.5f, 100), "1.00 x");
    EXPECT_EQ(low.getText(1.0f, 100), "8.00 x");
    EXPECT_EQ(low.getText(0.25f, 100), "0.50 x");

    struct ParseCase
    {
        const char* text;
        float normalised;
    };
    for (const auto& c : {ParseCase{"1", 0.5f}, ParseCase{"8 x", 1.0f}, ParseCase{"0.5", 0.25f}})
    {
        low.setValueFromText(c.text);
        EXPECT_FLOAT_EQ(low.getValue(), c.normalised) << c.text;
    }

    // Share mode without partners still shows the gain.
    low.setShareMode(true);
    low.setValue(0.5f);
    EXPECT_EQ(low.getText(0.5f, 100), "1.00 x");

    low.setPartnerBands(&mid, &high);
    mid.setValue(0.25f);
    high.setValue(0.25f);
    // The share comes from the stored values, not from the 0.1 passed in: gains of 1, 0.5 and 0.5
    // give low half of the total. With two bands high drops out, and 1 / 1.5 is 66.7%.
    EXPECT_EQ(low.getText(0.1f, 100), "50.0%");
    low.bandCount = 2;
    EXPECT_EQ(low.getText(0.1f, 100), "66.7%");
    low.bandCount = 4;
    EXPECT_EQ(low.getText(0.1f, 100), "0%");

    // With every gain at zero there is no total to divide by, and the share is split evenly by the
    // number of bands.
    low.setValue(0.0f);
    mid.setValue(0.0f);
    high.setValue(0.0f);
    low.bandCount = 3;
    EXPECT_EQ(low.getText(0.0f, 100), "33.3%");
    low.bandCount = 2;
    EXPECT_EQ(low.getText(0.0f, 100), "50%");

    // Share mode is still on, so typed text is a percentage of the normalised range and not a
    // gain.
    low.setValueFromText("25");
    EXPECT_FLOAT_EQ(low.getValue(), 0.25f);
}
