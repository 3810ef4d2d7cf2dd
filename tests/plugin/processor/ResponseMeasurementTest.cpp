#include "plugin/processor/SineVoiceProcessor.h"

#include "processor/AnalysisMeasures.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/ZeziParameterIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
namespace I = ZeziParameterIndex;

std::vector<float> curveOf(const ZeziAudioProcessor& p)
{
    std::vector<float> v;
    for (const auto& point : p.responseCurve)
        v.push_back(point.load());
    return v;
}

// The curve's value for a constant ratio of 1 after the full 400 frames.
float settledUnityValue()
{
    float v = 0.0f;
    for (int frame = 1; frame <= ZeziAudioProcessor::responseFrames; ++frame)
    {
        const float a = 0.02f - (static_cast<float>(frame) / 400.0f) * 0.02f;
        v = a * 40.0f + (1.0f - a) * v;
    }
    return v;
}

// Steps until the measurement holds its 400 frames; returns the number of steps taken.
int measureFully(ZeziAudioProcessor& p)
{
    int steps = 0;
    while (p.measuredFrames < ZeziAudioProcessor::responseFrames && steps < 1000)
    {
        p.stepResponseMeasurement();
        ++steps;
    }
    return steps;
}
} // namespace

TEST(ResponseMeasurement, AFreshProcessorMeasuresOnItsTimerNotInTheRenderAndThenHoldsTheCurve)
{
    SineVoiceProcessor p;
    p.stopTimer();
    ProcessorRun run(p, 48000.0, 512);
    run.render(1.5);
    EXPECT_EQ(p.measuredFrames, 0) << "the audio thread measures nothing";

    p.stepResponseMeasurement();
    EXPECT_EQ(p.measuredFrames, ZeziAudioProcessor::responseFramesPerStep);
    EXPECT_EQ(measureFully(p) + 1,
              ZeziAudioProcessor::responseFrames / ZeziAudioProcessor::responseFramesPerStep);
    EXPECT_EQ(p.measuredFrames, 400);
    const auto settled = curveOf(p);
    const auto stamp = p.lastMeasurementTime.load();
    run.render(0.5);
    p.stepResponseMeasurement();
    EXPECT_EQ(curveOf(p), settled);
    EXPECT_EQ(p.lastMeasurementTime.load(), stamp);
    for (const float v : settled)
    {
        ASSERT_TRUE(std::isfinite(v));
        ASSERT_GE(v, 0.0f);
    }
}

TEST(ResponseMeasurement, TheCurveShowsTheFilterAsSetWhileAWindowIsOpen)
{
    SineVoiceProcessor p;
    p.stopTimer();
    p.editorWindowOpen = true;
    ProcessorRun run(p, 48000.0, 512);
    run.render(0.1);
    measureFully(p);
    ASSERT_EQ(p.measuredFrames, 400);

    // A 1 kHz low-pass: the curve falls above it.
    auto* cutoff = p.getParameterByIndex(I::cutoff);
    p.getParameterByIndex(I::filterMode)->setValue(0.0f);
    cutoff->setValue(cutoff->convertTo0to1(1000.0f));
    run.render(0.01);
    p.stepResponseMeasurement();
    EXPECT_EQ(p.measuredFrames, ZeziAudioProcessor::responseFramesPerStep)
        << "a change restarts the measurement";
    EXPECT_EQ(p.shownCutoff, p.getParameterByIndex(I::cutoff)->getScaledValue());
    measureFully(p);
    EXPECT_EQ(p.measuredFrames, 400);
    const auto curve = curveOf(p);
    const float cutoffHz = p.shownCutoff;
    const auto pointAt = [](double hz)
    {
        return static_cast<size_t>(hz * 512.0 / 48000.0) - 2;
    };
    ASSERT_LT(cutoffHz, 4000.0f);
    const float passband = curve[pointAt(cutoffHz / 4)];
    const float stopband = curve[pointAt(cutoffHz * 8)];
    EXPECT_NEAR(passband, settledUnityValue(), 0.1f * settledUnityValue());
    EXPECT_LT(stopband, 0.5f * passband);
}

TEST(ResponseMeasurement, SettingsChangesWithoutAWindowWaitForOne)
{
    SineVoiceProcessor p;
    p.stopTimer();
    ProcessorRun run(p, 48000.0, 512);
    measureFully(p);
    ASSERT_EQ(p.measuredFrames, 400);
    p.getParameterByIndex(I::cutoff)->setValue(0.2f);
    run.render(0.1);
    p.stepResponseMeasurement();
    EXPECT_EQ(p.measuredFrames, 400);

    p.editorWindowOpen = true;
    p.stepResponseMeasurement();
    EXPECT_LT(p.measuredFrames, 400);
}

TEST(SpectralMeasures, CentroidAndFlatnessFollowTheirFormulas)
{
    constexpr std::uint32_t window = 16, bins = 9;
    std::vector<std::complex<float>> spectrum(bins);

    // All energy in bin 3: the centroid sits on it.
    spectrum[3] = {0.0f, 2.0f};
    const auto c = spectralCentroid(spectrum.data(), bins, window, 48000.0);
    EXPECT_FLOAT_EQ(c.measure, (3.0f / 9.0f) * (3.0f / 9.0f));
    EXPECT_NEAR(c.level, std::pow(10.0f, (-20.0f * std::log10(c.measure) - 80.0f) / 20.0f), 1.0e-9f);

    // A flat spectrum is perfectly flat; its level is the quietest.
    std::fill(spectrum.begin(), spectrum.end(), std::complex<float>(0.5f, 0.0f));
    const auto f = spectralFlatness(spectrum.data(), bins);
    EXPECT_NEAR(f.measure, 1.0f, 1.0e-6f);
    EXPECT_NEAR(f.level, 1.0e-4f, 1.0e-9f);

    // Silence: nothing to measure, and the level reads 1.
    std::fill(spectrum.begin(), spectrum.end(), std::complex<float>());
    EXPECT_EQ(spectralCentroid(spectrum.data(), bins, window, 48000.0).measure, 0.0f);
    EXPECT_EQ(spectralCentroid(spectrum.data(), bins, window, 48000.0).level, 1.0f);
    EXPECT_EQ(spectralFlatness(spectrum.data(), bins).measure, 0.0f);

    // One peak over a floor below the threshold: very peaky.
    spectrum[4] = {1.0f, 0.0f};
    const auto peaky = spectralFlatness(spectrum.data(), bins);
    EXPECT_NEAR(peaky.measure, std::pow(std::exp(-80.0f / 9.0f) / (1.0f / 9.0f), 2.0f), 1.0e-9f);
}

// The ladder's band-pass at full resonance rings 46 dB over its input at the cutoff, where a loud signal
// saturates it: with the drive off the curve still shows that peak, at least 36 dB over unity (the
// transform's bins spread it).
TEST(ResponseMeasurement, TheCurveShowsAFullResonanceAsSet)
{
    SineVoiceProcessor p;
    p.stopTimer();
    p.editorWindowOpen = true;
    ProcessorRun run(p, 48000.0, 512);
    auto* cutoff = p.getParameterByIndex(I::cutoff);
    p.getParameterByIndex(I::filterMode)->setValue(11.0f / 14.0f);
    p.getParameterByIndex(I::resonance)->setValue(1.0f);
    p.getParameterByIndex(I::driveOn)->setValue(0.0f);
    cutoff->setValue(cutoff->convertTo0to1(1000.0f));
    run.render(0.01);
    measureFully(p);
    ASSERT_EQ(p.shownMode, 11);
    const auto curve = curveOf(p);
    const float peak = *std::max_element(curve.begin(), curve.end());
    // The curve shows a constant ratio r as r^0.4 times unity's value.
    EXPECT_GT(peak, settledUnityValue() * std::pow(std::pow(10.0f, 36.0f / 20.0f), 0.4f))
        << 20.0 * std::log10(std::pow(peak / settledUnityValue(), 2.5)) << " dB";
}
