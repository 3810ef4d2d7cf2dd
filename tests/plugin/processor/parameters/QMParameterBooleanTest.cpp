/*
 * Exercises a two-state parameter through its texts, names, modulation and randomisation. The
 * normalised value is stored and its rounding gives the scaled value, so 0.5 is the point where
 * the switch turns on. Modulated reads combine that stored state with a pin's sum, and randomising
 * draws a new state from the parameter's own generator. The randomisation depth is shared by all
 * parameters, so the test that changes it sets it again afterwards.
 */
#include "processor/parameters/ModulationPinBase.h"
#include "processor/parameters/QMParameterBoolean.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Adds nothing to the base, so the offset a parameter reads is the sum the test sets.
class FixedPin : public ModulationPinBase
{
};
} // namespace

TEST(QMParameterBoolean, TextPairsByKind)
{
    struct Case
    {
        const char* kind;
        const char* off;
        const char* on;
    };
    // The kind is matched case-sensitively: "On" gets the same Disabled/Enabled pair as an empty
    // or unknown kind.
    const Case cases[] = {{"enabled", "Disabled", "Enabled"}, {"active", "Inactive", "Active"},
                          {"true", "False", "True"},          {"on", "Off", "On"},
                          {"", "Disabled", "Enabled"},        {"On", "Disabled", "Enabled"},
                          {"whatever", "Disabled", "Enabled"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        QMParameterBoolean b("Switch", 0.0f, c.kind, "Sw");
        EXPECT_EQ(b.getText(0.0f, 100), c.off);
        EXPECT_EQ(b.getText(0.49f, 100), c.off);
        EXPECT_EQ(b.getText(0.5f, 100), c.on);
        EXPECT_EQ(b.getText(1.0f, 100), c.on);
        EXPECT_EQ(b.getCurrentValueText(100), c.off);
    }
}

TEST(QMParameterBoolean, ConstructionAndNames)
{
    QMParameterBoolean on("Osc 1 Enabled", 1.0f, "", "O1Enable");
    EXPECT_EQ(on.getValue(), 1.0f);
    EXPECT_EQ(on.getScaledValue(), 1.0f);
    EXPECT_EQ(on.getNumSteps(), 2);
    EXPECT_EQ(on.shortName, "O1Enable");
    EXPECT_EQ(on.getName(100), "Osc 1 Enabled");
    // The full name has 13 characters and does not fit into 8, so the short name is returned.
    EXPECT_EQ(on.getName(8), "O1Enable");
    EXPECT_EQ(on.unitLabel, "");

    // The key "xml" is replaced by the parameter's name, and the short name follows it.
    QMParameterBoolean off("Drift", 0.0f, "", "xml");
    EXPECT_EQ(off.xmlKey, "Drift");
    EXPECT_EQ(off.shortName, "Drift");
    EXPECT_EQ(off.getScaledValue(), 0.0f);

    // The scaled value is the rounded normalised value.
    struct Case
    {
        float x;
        float scaled;
    };
    for (const Case c : {Case{0.3f, 0.0f}, Case{0.5f, 1.0f}, Case{0.8f, 1.0f}, Case{0.0f, 0.0f}})
    {
        off.setValue(c.x);
        EXPECT_EQ(off.getScaledValue(), c.scaled) << c.x;
    }
}

TEST(QMParameterBoolean, ModulationOffsetsSwitchByTheirSign)
{
    struct Case
    {
        float stored;
        float sum;
        float heard;
    };
    // The sign decides, not the rounding: 0 + 0.01 is far below 0.5 and still switches on. In the
    // third row 0 - 0.5 clamps back to 0, which equals the stored state, so nothing switches.
    const Case cases[] = {
        {0.0f, 0.01f, 1.0f}, {1.0f, -0.01f, 0.0f}, {0.0f, -0.5f, 0.0f}, // the clamp cancels: stored state
        {1.0f, 0.5f, 1.0f},  {0.0f, 0.0f, 0.0f},   {1.0f, 0.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.stored << " + " << c.sum);
        QMParameterBoolean b("Switch", c.stored, "", "Sw");
        FixedPin pin;
        pin.setSum(c.sum);
        b.setModulationPin(&pin);
        EXPECT_EQ(b.getModulatedValue(), c.heard);
        EXPECT_EQ(b.getProcessingValue(c.stored), c.stored);
    }
}

TEST(QMParameterBoolean, RandomizeIsACoinTossInsideTheRange)
{
    QMParameterBoolean b("Switch", 0.0f, "", "Sw");
    // A fixed seed makes the count of ons below repeatable.
    b.random.setSeed(12345u);
    QMParameter::randomizationDepth = 0.01f; // plays no part
    int ons = 0;
    for (int i = 0; i < 400; ++i)
    {
        b.randomize();
        ASSERT_TRUE(b.getValue() == 0.0f || b.getValue() == 1.0f);
        ons += b.getValue() == 1.0f ? 1 : 0;
    }
    EXPECT_GT(ons, 120);
    EXPECT_LT(ons, 280);
    QMParameter::randomizationDepth = 0.1f;

    // A range that never rounds up keeps it off.
    b.setValue(0.0f);
    // Draws now stay at or below 0.45, under the 0.5 threshold.
    b.randomMaximum = 0.45f;
    for (int i = 0; i < 50; ++i)
        b.randomize();
    EXPECT_EQ(b.getValue(), 0.0f);
}

TEST(QMParameterBoolean, LockedOrUnrandomizableSwitchesKeepTheirValue)
{
    struct Case
    {
        const char* name;
        void (*setUp)(QMParameterBoolean&);
    };
    const Case cases[] = {{"locked",
                           [](QMParameterBoolean& b)
                           {
                               b.locked = true;
                           }},
                          {"locked in state",
                           [](QMParameterBoolean& b)
                           {
                               b.lockedInState = true;
                           }},
                          {"not randomizable", [](QMParameterBoolean& b)
                           {
                               b.randomizable = false;
                           }}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QMParameterBoolean b("Switch", 1.0f, "", "Sw");
        b.randomMaximum = 0.2f; // would force it off
        c.setUp(b);
        // An unchanged generator state shows that the skip comes before a number is drawn, not
        // after.
        const auto before = b.random.getState();
        b.randomize();
        EXPECT_EQ(b.getValue(), 1.0f);
        EXPECT_EQ(b.random.getState(), before);
    }

    // Separately randomised switches are still drawn here: only the lock and the flag count.
    QMParameterBoolean s("Switch", 1.0f, "", "Sw");
    s.separatelyRandomized = true;
    s.randomMaximum = 0.2f;
    s.randomize();
    // With the maximum at 0.2 one draw is bound to round to 0, so no seed is needed.
    EXPECT_EQ(s.getValue(), 0.0f);
}
