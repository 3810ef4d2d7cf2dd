/*
 * Checks the conversion between twenty note divisions, their lengths at a tempo, their texts and
 * their normalised positions. There are two lists of equal size in opposite directions: the slow
 * one runs from long to short, the fast one from short to long. A stored position is index / 19,
 * and texts parse back to such a position. Queries also leave the last duration and text in the
 * object, which the tests read back.
 */
#include "processor/parameters/QMTempoSync.h"

#include <gtest/gtest.h>

TEST(QMTempoSyncTest, DivisionLengthsAtTheCurrentTempo)
{
    QMTempoSync sync;
    const float triplet = 2.0f / 3.0f;
    struct Case
    {
        bool fast;
        int index;
        float seconds;
    };
    // Lengths at 120 BPM, where a quarter note lasts 0.5 s. Slow entry 9 is a whole-note triplet:
    // 0.5 * 4 * 2/3 = 1.333 s. A dotted entry is one and a half times its plain length, as in 0.75
    // s for the dotted quarter.
    const Case cases[] = {
        {false, 0, 16.0f},
        {false, 1, 14.0f},
        {false, 7, 2.0f},
        {false, 8, 1.5f},
        {false, 9, 0.5f * 4.0f * triplet},
        {false, 11, 0.75f},
        {false, 13, 0.5f},
        {false, 15, 0.5f * triplet},
        {false, 17, 0.1875f},
        {false, 19, 0.125f},
        {true, 0, 0.5f * 0.0625f * triplet},
        {true, 1, 0.03125f},
        {true, 3, 0.046875f},
        {true, 6, 0.09375f},
        {true, 13, 0.5f},
        {true, 15, 0.75f},
        {true, 17, 2.0f * triplet},
        {true, 18, 1.5f},
        {true, 19, 2.0f},
    };
    for (float tempo : {120.0f, 60.0f})
    {
        sync.tempo = tempo;
        // Length is inversely proportional to tempo, so 60 BPM doubles the table's numbers.
        const float scale = 120.0f / tempo;
        for (const auto& c : cases)
        {
            const float seconds =
                c.fast ? sync.getFastDivisionSeconds(c.index) : sync.getSlowDivisionSeconds(c.index);
            EXPECT_FLOAT_EQ(seconds, c.seconds * scale)
                << (c.fast ? "fast " : "slow ") << c.index << " at " << tempo;
            EXPECT_FLOAT_EQ(sync.lastDuration.load(), seconds);
        }
    }
    // The loop ended at 60 BPM, where the quarter note lasts 1 s and so repeats at 1 Hz.
    EXPECT_FLOAT_EQ(sync.getSlowDivisionHz(13), 1.0f);
}

TEST(QMTempoSyncTest, IndicesOutsideTheListReadAsTheLastEntry)
{
    QMTempoSync sync;
    // A negative index also reads as the last entry, not the first.
    for (int index : {-1, 19, 20, 1000})
    {
        EXPECT_EQ(sync.getSlowDivisionText(index), "1/16th");
        EXPECT_EQ(sync.getFastDivisionText(index), "1");
        EXPECT_FLOAT_EQ(sync.getSlowDivisionSeconds(index), 0.125f);
        EXPECT_FLOAT_EQ(sync.getFastDivisionSeconds(index), 2.0f);
    }
    // The loop's last text query went to the fast list, whose final entry is "1"; both lists share
    // this one record.
    EXPECT_EQ(sync.getLastText(), "1");
}

TEST(QMTempoSyncTest, EveryStoredDivisionComesBackAsItselfThroughValueAndText)
{
    QMTempoSync sync;
    for (int i = 0; i < QMTempoSync::numDivisions; ++i)
    {
        const float normalised = (float)i / 19.0f;
        // 20 * i / 19 is i plus i/19, so truncation returns i up to 18 (18.95 becomes 18).
        // Position 1.0 gives 20, one past the end, and depends on the fallback to the last entry.
        const int selected = (int)(20.0f * normalised);
        EXPECT_EQ(selected, i == 19 ? 20 : i);

        const auto slowText = sync.getSlowDivisionText(selected);
        EXPECT_EQ(sync.getSlowDivisionText(i), slowText);
        EXPECT_FLOAT_EQ(QMTempoSync::divisionFromText(slowText), normalised) << slowText;

        // The fast texts include "1/32nd T", "1/32nd" and "1/32nd D".
        const auto fastText = sync.getFastDivisionText(selected);
        EXPECT_EQ(sync.getFastDivisionText(i), fastText);
        EXPECT_FLOAT_EQ(QMTempoSync::fastDivisionFromText(fastText), normalised) << fastText;
    }
}

TEST(QMTempoSyncTest, DivisionTextsAndParsing)
{
    QMTempoSync sync;
    EXPECT_EQ(sync.getSlowDivisionText(8), "1/2 D");
    EXPECT_EQ(sync.getSlowDivisionText(11), "1/4th D");
    EXPECT_EQ(sync.getFastDivisionText(2), "1/32nd T");
    EXPECT_EQ(sync.getFastDivisionText(17), "1T");

    struct Case
    {
        bool fast;
        const char* text;
        int index;
    };
    // Matching ignores case and spaces, and the "th" may be missing. Unmatched text takes a
    // default that differs by list: index 7 for slow, 10 for fast. "8" is therefore entry 0 in the
    // slow list but a fallback in the fast one.
    const Case cases[] = {
        {false, "1/4th d", 11}, {false, "1/16th", 19},  {false, "8", 0},       {false, "9", 7},
        {false, "", 7},         {false, " 1 t ", 9},    {false, "1/2d", 8},    {false, "1/8 TH T", 18},
        {true, "1/4th", 13},    {true, "1/2 T", 14},    {true, "1/64th T", 0}, {true, "1/16", 7},
        {true, "8", 10},        {true, "nonsense", 10}, {true, "", 10},        {true, "1/32 D", 6},
        {true, "32t", 2},       {true, "1/32nd", 4},    {true, "1/32ND D", 6}, {true, "1", 19},
        {true, "1/2D", 18},     {true, "1t", 17},
    };
    for (const auto& c : cases)
    {
        const float value =
            c.fast ? QMTempoSync::fastDivisionFromText(c.text) : QMTempoSync::divisionFromText(c.text);
        EXPECT_FLOAT_EQ(value, (float)c.index / 19.0f) << (c.fast ? "fast '" : "slow '") << c.text << "'";
    }
}
