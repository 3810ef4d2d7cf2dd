// Every filter type at full resonance through the real VST3 module. The oscillator and the voice are panned
// hard left, so the filter takes a full-scale sine and its output leaves the voice unscaled: a sine at the
// cutoff, or Noise, held at full velocity, stays at or under +12 dBFS with the drive on or off, the filter
// inverted, at every rate and oversampling factor; a quiet sine at the cutoff peaks where it always did, up
// to the filter's gain.
#include "HostNoteFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace zezi::e2e
{
namespace
{
constexpr float ceiling = 3.9810717f; // +12 dBFS
constexpr int typeCount = 15;
const char* const types[typeCount] = {"LP12",        "HP12",        "BP12",        "MS LP",
                                      "MS HP",       "Acid LP",     "Ladder LP12", "Ladder LP24",
                                      "Ladder HP12", "Ladder HP24", "Ladder BP12", "Ladder BP24",
                                      "SVF LP12",    "SVF HP24",    "SVF BP24"};
// The cutoff on C6 (1046.5 Hz), where a sine of that note takes the filter's whole resonance.
constexpr const char* cutoffAtC6 = "0.3717";
constexpr int c6 = 84;
// 8 kHz, where the rate and the oversampling change what the filters do.
constexpr const char* highCutoff = "0.7364";

double decibels(float v)
{
    return 20.0 * std::log10(std::max(v, 1.0e-9f));
}

class HostFilterCeiling : public HostNoteFixture
{
protected:
    // The loudest sample of one note held at full velocity through the type at full resonance, oscillator 1
    // and the voice hard left.
    float loudestNote(const char* type, const char* oscillator, int note, bool drive, double rate = 44100.0,
                      const char* quality = "1x", const char* level = "1.0", double seconds = 0.6,
                      const char* cutoff = cutoffAtC6, bool inverted = false)
    {
        applyState({{"Osc1Mode", oscillator},
                    {"Osc1Pan", "0.0"},
                    {"Pan", "0.0"},
                    {"Gain1", level},
                    {"FiltMode", type},
                    {"Cutoff", cutoff},
                    {"Res", "1.0"},
                    {"DriveOn", drive ? "1.0" : "0.0"},
                    {"Invert", inverted ? "1.0" : "0.0"},
                    {"OnlineQuality", quality}});
        const auto audio = play(seconds, {{0.0, on(1, note, 127)}}, rate, 512);
        EXPECT_TRUE(allFinite(audio)) << type;
        return peak(audio, 0, audio.getNumSamples());
    }
};
} // namespace

TEST_F(HostFilterCeiling, EveryTypeAtFullResonanceStaysUnderTwelveDecibels)
{
    for (int t = 0; t < typeCount; ++t)
        for (const bool drive : {false, true})
        {
            SCOPED_TRACE(testing::Message() << types[t] << (drive ? ", drive on" : ", drive off"));
            const float sine = loudestNote(types[t], "Simple Sine", c6, drive);
            const float noise = loudestNote(types[t], "Noise", 60, drive);
            EXPECT_LE(sine, ceiling) << decibels(sine) << " dBFS";
            EXPECT_LE(noise, ceiling) << decibels(noise) << " dBFS";
            std::printf("  %-12s drive %-3s  sine at the cutoff %+5.1f dBFS, noise %+5.1f dBFS\n", types[t],
                        drive ? "on" : "off", decibels(sine), decibels(noise));
        }
}

// Inverted, the filter's output is its input minus what it passes: where a type's phase at the cutoff turns
// the ring against the input (the 24 dB high-pass's by half a turn), the two add up.
TEST_F(HostFilterCeiling, EveryTypeInvertedStaysUnderTwelveDecibels)
{
    for (const char* type : types)
    {
        SCOPED_TRACE(type);
        const float sine =
            loudestNote(type, "Simple Sine", c6, false, 44100.0, "1x", "1.0", 0.6, cutoffAtC6, true);
        EXPECT_LE(sine, ceiling) << decibels(sine) << " dBFS";
        std::printf("  %-12s inverted: sine at the cutoff %+5.1f dBFS\n", type, decibels(sine));
    }
}

// The types that ring loudest at each rate and at each oversampling factor (the filters run at the
// oversampled rate, 1.536 MHz at most): the sine at C6, and Noise through a cutoff at 8 kHz.
TEST_F(HostFilterCeiling, StaysUnderTwelveDecibelsAtEveryRateAndOversampling)
{
    const char* const loudest[] = {"LP12",        "MS LP",       "Acid LP",  "Ladder LP24",
                                   "Ladder HP12", "Ladder BP24", "SVF LP12", "SVF HP24"};
    const struct
    {
        double rate;
        const char* quality;
    } runs[] = {{44100.0, "1x"}, {44100.0, "2x"}, {44100.0, "4x"},  {44100.0, "8x"},
                {48000.0, "1x"}, {96000.0, "1x"}, {192000.0, "1x"}, {192000.0, "8x"}};
    for (const auto& [rate, quality] : runs)
    {
        float sines = 0.0f, noises = 0.0f;
        for (const char* type : loudest)
        {
            SCOPED_TRACE(testing::Message() << type << " at " << rate << " Hz, " << quality);
            const float sine = loudestNote(type, "Simple Sine", c6, false, rate, quality, "1.0", 0.3);
            const float noise = loudestNote(type, "Noise", 60, false, rate, quality, "1.0", 0.3, highCutoff);
            EXPECT_LE(sine, ceiling) << decibels(sine) << " dBFS";
            EXPECT_LE(noise, ceiling) << decibels(noise) << " dBFS";
            sines = std::max(sines, sine);
            noises = std::max(noises, noise);
        }
        std::printf("  %6.1f kHz %s: loudest sine %+5.1f dBFS, noise %+5.1f dBFS\n", rate / 1000.0, quality,
                    decibels(sines), decibels(noises));
    }
}

// Oscillator 1 at -46 dB: the filter's output stays below its knee, so it peaks as it did before the
// resonance saturated (the figures then, in dBFS), within a decibel.
TEST_F(HostFilterCeiling, AQuietSineAtFullResonancePeaksAsBefore)
{
    struct Quiet
    {
        const char* type;
        double beforeDb;
    };
    const Quiet cases[] = {{"LP12", -25.45},        {"HP12", -25.44},        {"BP12", -46.28},
                           {"MS LP", -25.36},       {"MS HP", -32.67},       {"Acid LP", -50.99},
                           {"Ladder LP12", -6.46},  {"Ladder LP24", -12.49}, {"Ladder HP12", -6.46},
                           {"Ladder HP24", -12.49}, {"Ladder BP12", -0.45},  {"Ladder BP24", -0.45},
                           {"SVF LP12", -18.32},    {"SVF HP24", -18.31},    {"SVF BP24", -18.32}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        const double quiet = decibels(loudestNote(c.type, "Simple Sine", c6, false, 44100.0, "1x", "0.005"));
        EXPECT_NEAR(quiet, c.beforeDb, 1.0);
        std::printf("  %-12s quiet sine at the cutoff %+6.2f dBFS (before %+6.2f)\n", c.type, quiet,
                    c.beforeDb);
    }
}
} // namespace zezi::e2e
