/*
 * Checks the frequency parameters against tables of known values in both directions: normalised
 * value to hertz and display text, and typed text back to normalised value. Filter mode, audio
 * rate and quantising change what the same normalised value means, so several tests switch them in
 * turn on one object, and the later expectations depend on the earlier calls. The quantised kinds
 * are given the address of a tempo record, which a test can change afterwards to see the synced
 * rate follow.
 */
#include "ParameterTestSupport.h"

#include "processor/parameters/QMFrequencyParameters.h"
#include "processor/parameters/QMTempoSync.h"
#include "processor/parameters/QMValueMaps.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(QMFrequencyParamTest, CutoffKindsTextsAndTypedFrequencies)
{
    QMParameterFreq freq("Frequency", 0.5f);
    EXPECT_EQ(freq.xmlKey, "Frequency");
    EXPECT_EQ(freq.unitLabel, "");
    EXPECT_FLOAT_EQ(freq.randomMinimum, 0.3f);
    // The map is a cube over 20 to 20000 Hz: 20 + 19980 * 0.5^3 = 2517.5.
    EXPECT_FLOAT_EQ(freq.getScaledValue(), 2517.5f);

    struct TextCase
    {
        float x;
        const char* text;
    };
    // Kilohertz are rounded, 2517.5 to 2.52, but whole hertz are cut: 0.2 gives 20 + 19980 * 0.008
    // = 179.84 and reads 179Hz.
    for (const auto& c : {TextCase{0.5f, "2.52kHz"}, TextCase{0.0f, "20.0Hz"}, TextCase{1.0f, "20.0kHz"},
                          TextCase{0.2f, "179Hz"}})
        EXPECT_EQ(freq.getText(c.x, 100), c.text) << c.x;

    struct ParseCase
    {
        const char* text;
        float hertz;
    };
    // A k in either case multiplies by 1000, with or without a space or unit around it. 1500 Hz
    // lands at the cube root of 1480 / 19980, about 0.42.
    for (const auto& c : {ParseCase{"1.5k", 1500.0f}, ParseCase{"440 Hz", 440.0f},
                          ParseCase{"2 KHz", 2000.0f}, ParseCase{"10000", 10000.0f}})
    {
        freq.setValueFromText(c.text);
        EXPECT_FLOAT_EQ(freq.getValue(), unmapCutoff(c.hertz)) << c.text;
    }
    // Below the map's floor the cube root goes negative and the value clamps to 0.
    freq.setValueFromText("5");
    // (5 - 20) / 19980 is about -0.00075, whose cube root is about -0.09.
    EXPECT_FLOAT_EQ(freq.getValue(), 0.0f);
}

TEST(QMFrequencyParamTest, FilterModesChooseTheOffEnd)
{
    QMParameterFilter filter("Cutoff", "FiltCutoff", 1.0f);
    EXPECT_EQ(filter.getName(100), "Cutoff");
    EXPECT_EQ(filter.shortName, "FiltCutoff");
    EXPECT_EQ(filter.xmlKey, "FiltCutoff");
    EXPECT_EQ(filter.unitLabel, "Hz");

    struct Case
    {
        int mode;
        float x;
        const char* text;
    };
    // Mode 0 reads OFF at the top, mode 1 at the bottom and mode 2 at neither end. The off end has
    // a small margin, so 0.9995 and 0.0005 count as off too.
    const Case cases[] = {
        {0, 1.0f, "OFF"},    {0, 0.9995f, "OFF"},  {0, 0.0f, "20.0Hz"},
        {1, 0.0f, "OFF"},    {1, 1.0f, "20.0kHz"}, {1, 0.0005f, "OFF"},
        {2, 0.0f, "20.0Hz"}, {2, 1.0f, "20.0kHz"}, {0, 0.5f, "2.52kHz"},
    };
    for (const auto& c : cases)
    {
        filter.setFilterMode(c.mode);
        EXPECT_EQ(filter.getText(c.x, 100), c.text) << "mode " << c.mode << " x " << c.x;
    }
    // The loop ends in mode 0, so this call makes the change and the repeat below reports none.
    // The setter returns whether the mode changed.
    filter.setFilterMode(1);
    EXPECT_FALSE(filter.setFilterMode(1));
    EXPECT_TRUE(filter.setFilterMode(0));
}

TEST(QMFrequencyParamTest, BipolarFilterTextsAndTypedSides)
{
    QMParameterFilterBipolar filter("Filter", "DJFilter", 0.5f);
    EXPECT_FLOAT_EQ(filter.randomMinimum, 0.2f);
    // Inverts the low side by hand: 1230 lies 1210 above the floor of 20, and the cube root, about
    // 0.39, is halved because this side fills only 0 to 0.5.
    const float lowSide1230 = std::cbrt(1210.0f / 19980.0f) / 2.0f;

    struct TextCase
    {
        float x;
        const char* text;
    };
    // Each half has its own cube map running from 20, the low side mirrored onto 0 to 0.5 without
    // reversal, up to 20000, the high side up to 2000. For 0.75 the high side is half way: 20 +
    // 1980 * 0.125 = 267.5, cut to 267.
    for (const auto& c : {TextCase{0.5f, "OFF"}, TextCase{0.5009f, "OFF"}, TextCase{0.25f, "2.52k LP"},
                          TextCase{0.75f, "267 HP"}, TextCase{1.0f, "2.00k HP"}, TextCase{0.0f, "20 LP"},
                          TextCase{lowSide1230, "1.23k LP"}})
        EXPECT_EQ(filter.getText(c.x, 100), c.text) << c.x;

    struct ParseCase
    {
        const char* text;
        float normalised;
    };
    // Text without a side means the low side, and each side clamps to its own half. So 50000 stops
    // at 0.5 but 50000 hp at 1, and 5 hp stops at 0.5 but -5 at 0. A plain 0 means off, the
    // centre.
    const ParseCase cases[] = {
        {"0", 0.5f},
        {"1k hp", 0.5f + 0.5f * std::cbrt(980.0f / 1980.0f)},
        {"100", 0.5f * std::cbrt(80.0f / 19980.0f)},
        {"1.23k LP", lowSide1230},
        {"50000 hp", 1.0f},
        {"50000", 0.5f},
        {"5 hp", 0.5f},
        {"-5", 0.0f},
    };
    for (const auto& c : cases)
    {
        // Despite its name, textToScaledValue returns the normalised position, the same one that
        // setValueFromText stores.
        EXPECT_NEAR(filter.textToScaledValue(c.text), c.normalised, 1e-6f) << c.text;
        filter.setValueFromText(c.text);
        EXPECT_NEAR(filter.getValue(), c.normalised, 1e-6f) << c.text;
    }
}

TEST(QMFrequencyParamTest, QuantizedFrequencyModes)
{
    QMTempoSync tempo;
    QMQuantizedFreqParam rate(&tempo, "Rate", "Rate", 0.5f);
    EXPECT_EQ(rate.shortName, "Rate");
    EXPECT_FLOAT_EQ(rate.randomMaximum, 0.7f);

    // Free, slow range.
    EXPECT_FLOAT_EQ(rate.getScaledValue(), 5.0f);
    // The slow range is a square map, 20 * 0.5^2 = 5; the audio range below gives 1000 * 0.5^2 =
    // 250.
    EXPECT_EQ(rate.getText(0.5f, 100), "5.00Hz");
    EXPECT_FLOAT_EQ(rate.textToScaledValue("5"), 0.5f);
    rate.setValueFromText("-5"); // a negative free rate has no square root: ignored
    EXPECT_FLOAT_EQ(rate.getValue(), 0.5f);

    // Free, audio range.
    EXPECT_TRUE(rate.setAudioRate(true));
    EXPECT_FALSE(rate.setAudioRate(true));
    // The stored 0.5 was not set again: the scaled value follows the flag.
    EXPECT_FLOAT_EQ(rate.getScaledValue(), 250.0f);
    EXPECT_EQ(rate.getText(0.5f, 100), "250Hz");
    EXPECT_FLOAT_EQ(rate.textToScaledValue("0.25k"), 0.5f);

    // Quantised, audio range: note pitches.
    EXPECT_TRUE(rate.setQuantised(true));
    rate.setValue(69.0f / 127.0f);
    EXPECT_EQ(rate.getText(69.0f / 127.0f, 100), "A3");
    EXPECT_FLOAT_EQ(rate.getScaledValue(), 440.0f);
    struct NoteCase
    {
        const char* text;
        int note;
    };
    // Octave 0 starts at note 24, so A3 is 24 + 36 + 9 = 69 and C-1 is 12. A missing octave counts
    // as 0. Text that is no note name, such as "h" or the spaced "A 3", gives 48.
    for (const auto& c :
         {NoteCase{"a3", 69}, NoteCase{"D#", 27}, NoteCase{"h", 48}, NoteCase{"C-1", 12}, NoteCase{"Bb2", 58},
          NoteCase{"eb4", 75}, NoteCase{"G8", 127}, NoteCase{"C", 24}, NoteCase{"A 3", 24 + 24}})
        EXPECT_FLOAT_EQ(rate.textToScaledValue(c.text), (float)c.note / 127.0f) << c.text;
    for (int n = 0; n < 128; ++n)
    {
        const float x = (float)n / 127.0f;
        ASSERT_FLOAT_EQ(rate.textToScaledValue(rate.getText(x, 100)), x) << n;
        ASSERT_FLOAT_EQ(rate.convertFrom0to1(x), 440.0f * std::pow(2.0f, (float)(n - 69) / 12.0f)) << n;
    }

    // Quantised, slow range: host-tempo divisions.
    rate.setAudioRate(false);
    rate.setValue(13.0f / 19.0f);
    EXPECT_EQ(rate.getText(13.0f / 19.0f, 100), "1/4");
    // A quarter lasts half a second at 120 beats per minute, hence 2 per second. The record is
    // read at each call, so the new tempo below counts without another setValue.
    EXPECT_FLOAT_EQ(rate.getTempoSyncedValue(), 2.0f);
    tempo.tempo = 60.0f;
    EXPECT_FLOAT_EQ(rate.getTempoSyncedValue(), 1.0f);
    EXPECT_FLOAT_EQ(rate.textToScaledValue("1/4th d"), 11.0f / 19.0f);
}

TEST(QMFrequencyParamTest, RestrictedAndBipolarQuantizedFrequencies)
{
    QMTempoSync tempo;
    QMQuantizedFreqRestrictedParam pitch(&tempo, "Pitch", "Pitch", 0.5f);
    // Notes 31..95, whatever the flags say.
    EXPECT_EQ(pitch.getText(0.0f, 100), "G0");
    EXPECT_EQ(pitch.getText(1.0f, 100), "B5");
    // The value is squeezed to 0.25 + x / 2 and then cut to a note: 0.5 gives 63.5 and so note 63,
    // while 0 and 1 give 31.75 and 95.25.
    EXPECT_FLOAT_EQ(pitch.getScaledValue(), 440.0f * std::pow(2.0f, (63.0f - 69.0f) / 12.0f));
    pitch.setQuantised(true);
    pitch.setAudioRate(true);
    EXPECT_FLOAT_EQ(pitch.convertFrom0to1(1.0f), 440.0f * std::pow(2.0f, (95.0f - 69.0f) / 12.0f));
    EXPECT_FLOAT_EQ(pitch.textToScaledValue("A3"), (69.0f / 127.0f - 0.25f) * 2.0f);

    QMQuantizedBipolarFreqParam shift(&tempo, "Shift", "Shift", 0.5f);
    EXPECT_FLOAT_EQ(shift.getScaledValue(), 0.0f);
    EXPECT_FLOAT_EQ(shift.convertFrom0to1(0.0f), -20.0f);
    EXPECT_FLOAT_EQ(shift.convertFrom0to1(1.0f), 20.0f);
    // The square keeps the sign of its distance from the centre: 0.25 is half way down, -20 *
    // 0.5^2 = -5.
    EXPECT_EQ(shift.getText(0.25f, 100), "-5.00Hz");
    EXPECT_FLOAT_EQ(shift.textToScaledValue("-5"), 0.25f);
    shift.setAudioRate(true);
    EXPECT_FLOAT_EQ(shift.convertFrom0to1(0.0f), -1000.0f);
    shift.setQuantised(true);
    // Once quantised in the audio range, the whole span counts as notes 0 to 127 and the sign is
    // gone.
    EXPECT_FLOAT_EQ(shift.convertFrom0to1(69.0f / 127.0f), 440.0f);
}

TEST(QMFrequencyParamTest, TempoRecordFallsBackTo120WithoutAProcessor)
{
    // The cast selects the constructor that takes a processor; a bare nullptr would fit the tempo
    // record's pointer just as well.
    QMQuantizedFreqParam rate(static_cast<QMPluginProcessor*>(nullptr), "Rate", "Rate", 13.0f / 19.0f);
    rate.setQuantised(true);
    EXPECT_FLOAT_EQ(rate.getTempoSyncedValue(), 2.0f);
}
