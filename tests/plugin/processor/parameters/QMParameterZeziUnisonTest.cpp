/*
 * Exercises a parameter that hands the DSP the square of its knob position while its text shows
 * the plain position in percent. The first test reuses one instance for defaults, a value table,
 * typed text and modulation, so each step starts from the state the step before left. The second
 * checks a key that might look reserved.
 */
#include "processor/parameters/ModulationPinBase.h"
#include "processor/parameters/QMParameterZeziUnison.h"

#include <gtest/gtest.h>

TEST(QMParameterZeziUnison, SquaresTheValueAndShowsThePercentOfTheKnob)
{
    QMParameterZeziUnison unison("Osc 1 Uni Tune", "O1UniTune");
    EXPECT_EQ(unison.xmlKey, "O1UniTune");
    EXPECT_EQ(unison.unitLabel, "%");
    EXPECT_EQ(unison.getNumSteps(), QMParameter::continuousSteps);
    EXPECT_EQ(unison.getValue(), 0.0f);
    EXPECT_EQ(unison.getScaledValue(), 0.0f);
    EXPECT_EQ(unison.getDefaultValue(), 0.0f);
    EXPECT_EQ(unison.getName(3), "Osc 1 Uni Tune");

    struct Case
    {
        float x;
        float scaled;
        const char* text;
    };
    const Case cases[] = {{0.0f, 0.0f, "0.0%"},
                          {0.25f, 0.0625f, "25.0%"},
                          {0.5f, 0.25f, "50.0%"},
                          {0.9f, 0.81f, "90.0%"},
                          {1.0f, 1.0f, "100%"}};
    for (const auto& c : cases)
    {
        unison.setValue(c.x);
        EXPECT_FLOAT_EQ(unison.getScaledValue(), c.scaled) << c.x;
        EXPECT_EQ(unison.getCurrentValueText(100), c.text) << c.x;
    }

    // A typed 50 means half the knob, a quarter of the amount.
    unison.setValueFromText("50");
    EXPECT_FLOAT_EQ(unison.getValue(), 0.5f);
    EXPECT_FLOAT_EQ(unison.getScaledValue(), 0.25f);

    // Modulation squares the offset knob position too.
    ModulationPinBase pin;
    // The knob still stands at 0.5 from the typed text, so the sum of 0.25 gives 0.75, squared
    // 0.5625. Adding after squaring would give 0.5.
    unison.setModulationPin(&pin);
    pin.setSum(0.25f);
    EXPECT_FLOAT_EQ(unison.getModulatedValue(), 0.5625f);
}

TEST(QMParameterZeziUnison, KeepsAKeyOfXmlAsGiven)
{
    QMParameterZeziUnison unison("Uni", "xml");
    EXPECT_EQ(unison.xmlKey, "xml");
}
