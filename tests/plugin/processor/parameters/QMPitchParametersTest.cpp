/*
 * Checks how a normalised knob position becomes semitones, is optionally snapped, and ends as a
 * frequency ratio of 2^(semitones/12). The first tests cover a shift parameter that snaps to whole
 * semitones, the later ones a tuning parameter that snaps to a scale through a twelve-entry table,
 * and the last the table loader itself. Settings such as range, scale and quantising act on the
 * value already stored, so the order of calls within a test matters.
 */
#include "ParameterTestSupport.h"

#include "processor/parameters/QMPitchParameters.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(QMPitchParamTest, PitchShiftRatiosAndTexts)
{
    QMPitchShiftParam shift("Pitch", "PitchShift", 1);
    EXPECT_EQ(shift.xmlKey, "PitchShift");
    EXPECT_EQ(shift.shortName, "PitchShift");
    EXPECT_FLOAT_EQ(shift.getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(shift.getScaledValue(), 1.0f);

    struct Case
    {
        float x;
        float ratio;
        const char* text;
    };
    // One octave each way makes the knob 24 semitones wide: semitones = (x - 0.5) * 24. So 0.5625
    // is 1.5 and rounds up to 2, 0.3 is -4.8 and rounds to -5, and 0.52 is 0.48 and falls back to
    // 0.
    const Case cases[] = {
        {0.0f, 0.5f, "-12.0 st"},
        {1.0f, 2.0f, "12.0 st"},
        {0.5f, 1.0f, "0.0 st"},
        {0.52f, 1.0f, "0.0 st"},
        {0.48f, 1.0f, "0.0 st"},
        {0.5625f, std::pow(2.0f, 2.0f / 12.0f), "2.0 st"},
        {0.3f, std::pow(2.0f, -5.0f / 12.0f), "-5.0 st"},
    };
    for (const auto& c : cases)
    {
        shift.setValue(c.x);
        EXPECT_NEAR(shift.getScaledValue(), c.ratio, 1e-5f) << c.x;
        EXPECT_EQ(shift.getText(c.x, 100), c.text) << c.x;
    }

    shift.setValue(0.52f);
    EXPECT_NEAR(shift.getSemitones(), 0.48f, 1e-5f);
    // The setter returns whether the state changed, hence true and then false. Turning snapping
    // off also updates the scaled ratio with no new setValue call.
    EXPECT_TRUE(shift.setQuantised(false));
    EXPECT_FALSE(shift.setQuantised(false));
    EXPECT_NEAR(shift.getScaledValue(), std::pow(2.0f, 0.48f / 12.0f), 1e-5f);
    EXPECT_EQ(shift.getText(0.52f, 100), "0.5 st");

    // Typed text is a number of semitones.
    shift.setValueFromText("7 st");
    EXPECT_FLOAT_EQ(shift.getValue(), normalisedForSemitones(7.0f, 12.0f));
    shift.setValueFromText("30");
    // 30 semitones lie beyond the 12 at the top, so the position stops at 1.
    EXPECT_FLOAT_EQ(shift.getValue(), 1.0f);
}

TEST(QMPitchParamTest, PitchShiftClampsStoredValuesAndWidensItsRange)
{
    QMPitchShiftParam shift("Pitch", "PitchShift", 1);
    shift.setValue(5.0f);
    EXPECT_FLOAT_EQ(shift.getValue(), 1.0f);
    EXPECT_FLOAT_EQ(shift.getScaledValue(), 2.0f);
    shift.setValue(-3.0f);
    EXPECT_FLOAT_EQ(shift.getValue(), 0.0f);
    // NaN compares false with both bounds, so it needs its own case next to the two clamps above.
    shift.setValue(std::nanf(""));
    EXPECT_FLOAT_EQ(shift.getValue(), 0.0f);

    shift.setValue(1.0f);
    EXPECT_EQ(shift.getText(1.0f, 100), "12.0 st");
    // Widening keeps the position at 1.0 and reinterprets it: the top moves from 12 to 24
    // semitones and the ratio from 2 to 4.
    EXPECT_TRUE(shift.setRangeOctaves(2));
    EXPECT_FALSE(shift.setRangeOctaves(2));
    EXPECT_FLOAT_EQ(shift.getScaledValue(), 4.0f);
    EXPECT_EQ(shift.getText(1.0f, 100), "24.0 st");

    QMPitchShiftParam wide("Pitch", "PitchShift", 3);
    EXPECT_FLOAT_EQ(wide.getScaledValue(), 1.0f);
    EXPECT_FLOAT_EQ(wide.convertTo0to1(36.0f), 1.0f);
}

TEST(QMPitchParamTest, PitchShiftModulationGoesThroughTheRatio)
{
    QMPitchShiftParam shift("Pitch", "PitchShift", 1);
    FakePinRegistry row;
    shift.createModulationPin(&row, 0.5f, 0.95f);
    shift.getModulationPin()->setSum(1.0f / 24.0f); // one semitone
    EXPECT_NEAR(shift.getModulatedValue(), std::pow(2.0f, 1.0f / 12.0f), 1e-5f);
    // 0.5 plus 1.0 is clamped to the top of the knob before the ratio is taken, giving 2. The
    // unmodulated scaled value stays at 1.
    shift.getModulationPin()->setSum(1.0f);
    EXPECT_FLOAT_EQ(shift.getModulatedValue(), 2.0f);
    EXPECT_FLOAT_EQ(shift.getScaledValue(), 1.0f);
}

TEST(QMPitchParamTest, ScaleSnapping)
{
    QMQuantizedPitchParam pitch("Tune", "Osc1Tune", 2);
    EXPECT_TRUE(pitch.isQuantised());
    // Index 0 does not by itself mean that snapping is off: a new parameter reports it while
    // quantised, and setQuantised(false) reports it too.
    EXPECT_EQ(pitch.getScaleIndex(), 0);
    EXPECT_FLOAT_EQ(pitch.quantiseSemitones(4.4f), 4.0f);

    EXPECT_TRUE(pitch.setScale(2)); // Major
    EXPECT_FALSE(pitch.setScale(2));
    struct Case
    {
        float semitones;
        float snapped;
    };
    // Input is rounded to a whole semitone first, then looked up within its octave. 10.5 becomes
    // 11, which the major scale keeps; looking up 10 would give 9. Negative input counts up from
    // the octave below: -2 is step 10 of that octave, step 10 falls to 9, and the result is -3.
    const Case major[] = {
        {1.0f, 0.0f},     {6.0f, 5.0f},   {13.0f, 12.0f}, {-1.0f, -1.0f},   {-2.0f, -3.0f},
        {-12.0f, -12.0f}, {0.4f, 0.0f},   {-0.4f, 0.0f},  {10.5f, 11.0f},   {-13.0f, -13.0f},
        {-14.0f, -15.0f}, {23.0f, 23.0f}, {-6.0f, -7.0f}, {-24.0f, -24.0f}, {24.0f, 24.0f},
    };
    for (const auto& c : major)
        EXPECT_FLOAT_EQ(pitch.quantiseSemitones(c.semitones), c.snapped) << c.semitones;

    // The stored ratio follows the scale: +1 semitone snaps to the root.
    pitch.setValue(normalisedForSemitones(1.0f, 24.0f));
    EXPECT_FLOAT_EQ(pitch.getScaledValue(), 1.0f);
    EXPECT_EQ(pitch.getText(normalisedForSemitones(6.0f, 24.0f), 100), "5.0 st");

    EXPECT_TRUE(pitch.setScale(18)); // Octaves
    EXPECT_FLOAT_EQ(pitch.quantiseSemitones(11.0f), 0.0f);
    // A table of roots sends each semitone down to its octave's start, so -1 goes to -12 and not
    // to the nearer 0.
    EXPECT_FLOAT_EQ(pitch.quantiseSemitones(-1.0f), -12.0f);

    EXPECT_TRUE(pitch.setScale(0));
    EXPECT_FALSE(pitch.isQuantised());
    EXPECT_FLOAT_EQ(pitch.quantiseSemitones(0.4f), 0.4f);

    // Switching quantise keeps the loaded table and sets the index to 0 or 1.
    pitch.setScale(2);
    EXPECT_TRUE(pitch.setQuantised(false));
    EXPECT_EQ(pitch.getScaleIndex(), 0);
    EXPECT_TRUE(pitch.setQuantised(true));
    EXPECT_EQ(pitch.getScaleIndex(), 1);
    // A chromatic table would leave 1 as it is; the 0 proves the major table survived, although
    // the index now says 1.
    EXPECT_FLOAT_EQ(pitch.quantiseSemitones(1.0f), 0.0f);

    pitch.setValue(7.0f);
    EXPECT_FLOAT_EQ(pitch.getValue(), 1.0f);
}

TEST(QMPitchParamTest, SnapTables)
{
    QMScaleSnapTable tables;
    using Table = QMScaleSnapTable::Table;
    // Entry i holds the step that semitone i snaps to, so the chromatic table maps each semitone
    // to itself. A scale's entries repeat the step below wherever a semitone is not in it.
    const Table chromatic{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(tables.loadScale(0), chromatic);
    EXPECT_EQ(tables.loadScale(1), chromatic);
    EXPECT_EQ(tables.loadScale(3), (Table{0, 0, 2, 3, 3, 5, 5, 7, 8, 8, 10, 10}));
    EXPECT_EQ(tables.loadScale(19), (Table{0, 0, 0, 0, 0, 0, 7, 7, 7, 7, 7, 7}));
    EXPECT_EQ(tables.loadScale(25), (Table{0, 0, 2, 2, 4, 5, 5, 7, 8, 9, 9, 11}));
    EXPECT_EQ(tables.getTable(), (Table{0, 0, 2, 2, 4, 5, 5, 7, 8, 9, 9, 11}));
    // Indices on either side of the list fall back to the chromatic table instead of reading out
    // of bounds.
    EXPECT_EQ(tables.loadScale(26), chromatic);
    EXPECT_EQ(tables.loadScale(-1), chromatic);
}
