/*
 * Checks the pan, percentage, width and sample-rate parameters, and a parameter that only marks a
 * change of state, through two helpers: one compares the text for given values, the other types
 * text and compares the value then stored. The names, keys and unit labels are compared as exact
 * text. Tables for one kind also pin down where its text switches format, such as the loss of the
 * decimal at full scale.
 */
#include "processor/parameters/QMDummyParameter.h"
#include "processor/parameters/QMMixParameters.h"

#include <gtest/gtest.h>

namespace
{
struct TextCase
{
    float x;
    const char* text;
};

struct ParseCase
{
    const char* text;
    float normalised;
};

void expectTexts(const QMParameter& parameter, std::initializer_list<TextCase> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(parameter.getText(c.x, 100), c.text) << parameter.getName(100) << " at " << c.x;
}

// Types the texts one after another into the same parameter, so a text that is ignored leaves the
// value of the case before it. Neighbouring cases need different results to show that.
void expectParses(QMParameter& parameter, std::initializer_list<ParseCase> cases)
{
    for (const auto& c : cases)
    {
        parameter.setValueFromText(c.text);
        EXPECT_NEAR(parameter.getValue(), c.normalised, 1e-6f)
            << parameter.getName(100) << " '" << c.text << "'";
    }
}
} // namespace

TEST(QMMixParamTest, PanTextsAndTypedSides)
{
    QMParameterPan pan("Pan", "Pan");
    EXPECT_FLOAT_EQ(pan.getScaledValue(), 0.0f);
    // The percentage is the distance from the centre doubled: 0.625 gives 25% R. One percent to
    // either side, 0.505 or 0.495, still reads Center.
    expectTexts(pan, {{0.5f, "Center"},
                      {0.505f, "Center"},
                      {0.495f, "Center"},
                      {0.75f, "50% R"},
                      {0.25f, "50% L"},
                      {1.0f, "100% R"},
                      {0.0f, "100% L"},
                      {0.625f, "25% R"}});
    // Without a letter the sign chooses the side: 30 gives 0.5 + 30 / 200 = 0.65 and -30 gives
    // 0.35.
    expectParses(pan, {{"30", 0.65f},
                       {"30 L", 0.35f},
                       {"center", 0.5f},
                       {"Center", 0.5f},
                       {"20 R", 0.6f},
                       {"20% r", 0.6f},
                       {"-30", 0.35f},
                       {"50% L", 0.25f}});
}

TEST(QMMixParamTest, PercentKindsTextsNamesAndParsing)
{
    QMParameterPercent percent("Feedback Amount", 0.25f, "Feedback");
    EXPECT_EQ(percent.unitLabel, "%");
    EXPECT_EQ(percent.xmlKey, "Feedback");
    // No short name of its own: a short host title gets the display name, never an empty text.
    EXPECT_EQ(percent.getName(4), "Feedback Amount");
    // 0.9995 is 99.95%, which reads 100% without a decimal and not 100.0%.
    expectTexts(percent, {{0.25f, "25.0%"}, {0.9995f, "100%"}, {0.0f, "0.0%"}, {0.12345f, "12.3%"}});
    expectParses(percent, {{"50", 0.5f}, {"12.5 %", 0.125f}, {"150", 1.0f}});

    QMParameterPercent keyless("Mix", 0.5f, "xml");
    // As with the gain parameters, "xml" as the key argument makes the display name the key.
    EXPECT_EQ(keyless.xmlKey, "Mix");

    QMParameterDryWet dryWet(1.0f);
    EXPECT_EQ(dryWet.getName(100), "Dry/Wet");
    EXPECT_EQ(dryWet.getName(3), "Dry/Wet");
    EXPECT_EQ(dryWet.xmlKey, "DryWet");
    EXPECT_EQ(dryWet.unitLabel, "% Wet");
    EXPECT_FLOAT_EQ(dryWet.randomMinimum, 0.6f);
    expectTexts(dryWet, {{1.0f, "100%"}, {0.5f, "50.0%"}});

    QMParameterPercentBipolar bipolar("Balance", 0.5f, "Bal");
    expectTexts(bipolar, {{0.25f, "-50.0%"}, {0.5f, "0.0%"}, {1.0f, "100.0%"}});
    // Typed percentages run from -100 to 100, so -50 gives (-0.5 + 1) / 2 = 0.25.
    expectParses(bipolar, {{"-50", 0.25f}, {"100%", 1.0f}});

    QMParameterResonance resonance("Resonance", 0.3f, "FiltRes");
    EXPECT_EQ(resonance.shortName, "FiltRes");
    // Text and typing use the plain percentage of the range, 30 for 0.3, and not this scaled
    // value.
    EXPECT_FLOAT_EQ(resonance.getScaledValue(), 4.0f);
    expectTexts(resonance, {{0.3f, "30.0%"}, {1.0f, "100%"}});
    expectParses(resonance, {{"30", 0.3f}});
}

TEST(QMMixParamTest, WidthAndSampleRate)
{
    QMParameterStereoWidth width;
    EXPECT_EQ(width.getName(100), "Stereo Width");
    // The short name is returned because the full one does not fit in five characters.
    EXPECT_EQ(width.getName(5), "Width");
    EXPECT_EQ(width.xmlKey, "Stereo");
    // Twice the value in percent, cut to a whole number: 0.3333 gives 66.66 and reads 66%.
    expectTexts(width, {{0.5f, "100%"}, {1.0f, "200%"}, {0.0f, "0%"}, {0.3333f, "66%"}});
    expectParses(width, {{"150", 0.75f}});

    QMParameterSampleRate rate;
    EXPECT_EQ(rate.getName(100), "Sample Rate");
    EXPECT_EQ(rate.getName(8), "SampRate");
    EXPECT_EQ(rate.xmlKey, "SampleRate");
    EXPECT_FLOAT_EQ(rate.getScaledValue(), 1.0f);
    // The 1% at the bottom is a floor and not an offset, since 0.5 still reads 50.0%.
    expectTexts(rate, {{0.0f, "1.0%"}, {1.0f, "100%"}, {0.5f, "50.0%"}, {0.9999f, "100.0%"}});
    rate.setValue(0.0f);
    EXPECT_FLOAT_EQ(rate.getScaledValue(), 0.01f);
    expectParses(rate, {{"25", 0.25f}});
}

TEST(QMMixParamTest, StateChangedParameter)
{
    QMDummyParameter dummy;
    EXPECT_EQ(dummy.getName(100), "StateChanged");
    EXPECT_EQ(dummy.paramID, "StateChanged");
    EXPECT_EQ(dummy.xmlKey, "dummy");
    EXPECT_FALSE(dummy.isAutomatable());
    EXPECT_FALSE(dummy.randomizable);
    EXPECT_FALSE(dummy.lockable);
    EXPECT_TRUE(dummy.excludedFromPresets);
    EXPECT_FLOAT_EQ(dummy.getDefaultValue(), 0.0f);

    // Has no effect, as the parameter is not randomizable, but a direct setValue below still
    // works.
    dummy.randomize();
    EXPECT_FLOAT_EQ(dummy.getValue(), 0.0f);
    dummy.setValue(1.0f);
    EXPECT_FLOAT_EQ(dummy.getScaledValue(), 1.0f);
    EXPECT_EQ(dummy.getText(1.0f, 100), "1.000 ");
}
