/*
 * Checks the granulator from its control laws up to the running grain cloud. The static
 * cloudSettings is tested alone on plain control values, and the size and rate parameters are
 * tested alone on conversion and typed text. The remaining tests build a whole effect, move its
 * parameters, call updateParameters to push them into the cloud, and read the cloud back. Old
 * saved states and clear are covered too, clear both for the silence it leaves and for the
 * settings it must keep.
 */
#include "EffectTypesTestSupport.h"

#include "effects/types/GranulatorEffect.h"
#include "modulation/EffectIconButton.h"
#include "modulation/ModulationComboBox.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/parameters/QMParameterGranulatorRate.h"
#include "processor/parameters/QMParameterGranulatorSize.h"

#include <cmath>

using namespace effects_test;

namespace
{
using GranulatorFacts = RateFixture;
} // namespace

TEST_F(GranulatorFacts, ControlsGiveTheSchedulerItsSettings)
{
    using V = GranulatorEffect::ControlValues;
    // Each row pairs control values with the settings expected from them. Lengths are in samples,
    // so 0.1 s gives 4800, and rates are grains per sample, so 20 a second gives 20 / rate.
    struct Case
    {
        V v;
        int length;
        double speed, speedDeviation, rate, rateDeviation, pitch, pitchDeviation, spread;
    };
    // Speed and pitch deviation follow cubes: 0.5 gives 0.015 * 0.125 = 0.001875 and 0.2 * 0.125 =
    // 0.025. Rate deviation is linear up to 0.98, and spread is 0.04 times the control to the
    // power 1.8. With the alternate switch on, a negative speed becomes positive and its sign
    // moves to the pitch: speed -2 with pitch 0.5 gives 2 and -0.5. Speed 0 becomes 0.000001 and
    // also flips the pitch, while speed 3 passes through unchanged.
    const Case cases[] = {
        {{0.1f, 0.0f, 1.0f, 0.0f, 20.0f, 0.0f, 1.0f, 0.0f, 0.0f, false},
         4800,
         1.0,
         0.0,
         20.0 / rate,
         0.0,
         1.0,
         0.0,
         0.0},
        {{0.002f, 0.5f, -2.0f, 1.0f, 500.0f, 1.0f, 2.0f, 1.0f, 1.0f, false},
         96,
         -2.0,
         0.015,
         500.0 / rate,
         0.98,
         2.0,
         0.2,
         0.04},
        {{1.0f, 0.2f, -2.0f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, true},
         48000,
         2.0,
         0.001875,
         1.0 / rate,
         0.49,
         -0.5,
         0.025,
         0.04 * std::pow(0.5, 1.8)},
        {{0.1f, 0.0f, 0.0f, 0.0f, 20.0f, 0.0f, 1.0f, 0.0f, 0.0f, true},
         4800,
         0.000001,
         0.0,
         20.0 / rate,
         0.0,
         -1.0,
         0.0,
         0.0},
        {{0.1f, 0.0f, 3.0f, 0.0f, 20.0f, 0.0f, 1.0f, 0.0f, 0.0f, true},
         4800,
         3.0,
         0.0,
         20.0 / rate,
         0.0,
         1.0,
         0.0,
         0.0},
    };
    for (const auto& c : cases)
    {
        // The conversion is static, so the laws are checked without building an effect or running
        // audio.
        const auto s = GranulatorEffect::cloudSettings(c.v, rate);
        SCOPED_TRACE(testing::Message() << "speed " << c.v.speed << " A " << c.v.alternateSpeed);
        EXPECT_EQ(s.grainLength, c.length);
        EXPECT_NEAR(s.speed, c.speed, 1e-9);
        EXPECT_NEAR(s.speedDeviation, c.speedDeviation, 1e-9);
        EXPECT_NEAR(s.rate, c.rate, 1e-9);
        EXPECT_NEAR(s.rateDeviation, c.rateDeviation, 1e-6);
        EXPECT_NEAR(s.pitch, c.pitch, 1e-9);
        EXPECT_NEAR(s.pitchDeviation, c.pitchDeviation, 1e-9);
        EXPECT_NEAR(s.spread, c.spread, 1e-9);
        EXPECT_EQ(s.sizeDeviation, c.v.sizeDeviation);
    }
}

// Both kinds are quadratic: size is 0.002 + 0.998 v^2 seconds and rate is 1 + 499 v^2 Hz. For 100
// Hz, v is the root of 99 / 499, about 0.4454, and the default rate of 20.96 Hz is v = 0.2.
TEST_F(GranulatorFacts, SizeAndRateKindsMapBothWays)
{
    QMParameterGranulatorSize size;
    QMParameterGranulatorRate rateKind;
    EXPECT_FLOAT_EQ(size.convertFrom0to1(0.0f), 0.002f);
    EXPECT_FLOAT_EQ(size.convertFrom0to1(1.0f), 1.0f);
    EXPECT_NEAR(size.convertTo0to1(0.1f), std::sqrt(0.098f / 0.998f), 1e-6f);
    EXPECT_NEAR(size.convertTo0to1(0.1f), 0.3134f, 1e-4f);
    EXPECT_NEAR(size.getScaledValue(), 0.1f, 0.001f) << "default about 0.1 s";
    EXPECT_FLOAT_EQ(rateKind.convertFrom0to1(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(rateKind.convertFrom0to1(1.0f), 500.0f);
    EXPECT_NEAR(rateKind.convertTo0to1(100.0f), 0.4454f, 1e-4f);
    EXPECT_NEAR(rateKind.getScaledValue(), 20.96f, 1e-3f);
    EXPECT_EQ(size.getText(0.0f, 20), QMParameter::formatTimeText(0.002f));
    EXPECT_EQ(rateKind.getText(1.0f, 20), QMParameter::formatFrequencyText(500.0f));
    size.setValueFromText("100 ms");
    EXPECT_NEAR(size.getScaledValue(), 0.1f, 1e-6f);
    // Typed text is parsed in its unit and then clamped to the range, so 5 s gives 1 and -5 below
    // gives 0 instead of a value outside 0 to 1.
    size.setValueFromText("5 s");
    EXPECT_EQ(size.getValue(), 1.0f) << "typed values land on the end";
    rateKind.setValueFromText("100");
    EXPECT_NEAR(rateKind.getScaledValue(), 100.0f, 1e-3f);
    rateKind.setValueFromText("-5");
    EXPECT_EQ(rateKind.getValue(), 0.0f);
}

TEST_F(GranulatorFacts, UpdateWritesTheCloudAndFollowsTheScale)
{
    GranulatorEffect g(nullptr, nullptr);
    g.updateParameters();
    // Held by reference, so the later checks read what each following updateParameters wrote, not
    // a copy of the first state.
    auto& cloud = g.core.getGrainCloud();
    EXPECT_NEAR(cloud.rate, g.rate->getParameter()->getScaledValue() / rate, 1e-9);
    EXPECT_EQ(cloud.grainLength, (int)(g.grainSize->getParameter()->getScaledValue() * rate));
    EXPECT_NEAR(cloud.speed, 1.0, 1e-6);
    EXPECT_EQ(g.getMixSlider().getParameter()->getValue(), 1.0f);
    // The knob spans 96 semitones around 0.5, so this offset is 0.4 semitones. Chromatic rounds it
    // to 0, hence the ratio of 1; with item 0 selected below the same knob gives 2^(0.4 / 12).
    g.pitch->getParameter()->setValue(0.5f + 0.4f / 96.0f); // 0.4 semitones
    g.updateParameters();
    EXPECT_NEAR(cloud.pitch, 1.0, 1e-6) << "Chromatic snaps";
    g.quantize->getParameter()->setScaledValue(0.0f, true);
    g.updateParameters();
    EXPECT_NEAR(cloud.pitch, std::pow(2.0, 0.4 / 12.0), 1e-4);
    // Switches to the alternate reading of speed: the cloud should get speed 2 and a pitch below
    // zero, the same sign move as in the table test.
    g.alternateSpeed->getParameter()->setValue(1.0f);
    g.speed->getParameter()->setValue(0.3f); // -2
    g.updateParameters();
    EXPECT_NEAR(cloud.speed, 2.0, 1e-6);
    EXPECT_LT(cloud.pitch, 0.0);
}

TEST_F(GranulatorFacts, OldQuantizeSwitchSelectsTheScale)
{
    // "0" selects item 0 and "1" selects item 1. "7" is neither state of a switch, so the scale
    // chosen beforehand, item 5, must survive.
    for (const auto& [value, item] :
         std::initializer_list<std::pair<const char*, int>>{{"0", 0}, {"1", 1}, {"7", 5}})
    {
        GranulatorEffect g(nullptr, nullptr);
        // Starting from item 5 makes a change visible in the first two cases and a kept value
        // visible in the third.
        g.quantize->getParameter()->setScaledValue(5.0f, true);
        juce::XmlElement e("effect_0");
        e.setAttribute("type", "granulator");
        auto* q = e.createNewChildElement("buttons")->createNewChildElement("button");
        q->setAttribute("name", "Q");
        q->setAttribute("value", value);
        g.readFromXml(e);
        EXPECT_EQ((int)g.quantize->getParameter()->getScaledValue(), item) << value;
    }
}

TEST_F(GranulatorFacts, ClearSilencesUntilNewAudioArrives)
{
    GranulatorEffect g(nullptr, nullptr);
    g.updateParameters();
    // Fills the buffer with a second of sound, so grains started after the clear would have
    // something to play if any of it were left.
    for (int i = 0; i < 48000; ++i)
        g.processStereoFrame({0.5f * std::sin(0.05f * i), 0.5f * std::sin(0.05f * i)});
    g.clear();
    g.updateParameters();
    double energy = 0.0;
    // A tenth of a second at the default rate of about 21 grains a second is long enough for about
    // two grains to start, so the zero energy is not just a gap between grains.
    for (int i = 0; i < 4800; ++i)
    {
        const auto y = g.processStereoFrame({0.0f, 0.0f});
        ASSERT_TRUE(std::isfinite(y.left));
        energy += (double)y.left * y.left;
    }
    EXPECT_EQ(energy, 0.0);
}

TEST_F(GranulatorFacts, ClearKeepsTheControlsSettings)
{
    GranulatorEffect g(nullptr, nullptr);
    // An eighth of the 96 semitone span above the centre is 12 semitones, which gives the ratio 2
    // checked below.
    g.pitch->getParameter()->setValue(0.625f); // +12 semitones
    g.spread->getParameter()->setValue(0.3f);
    g.updateParameters();
    // No updateParameters follows here, so the checks see what clear itself leaves in the cloud.
    g.clear();
    // No sample runs on the core's own defaults (speed 0.2, 30 grains a second) until the next update.
    const auto& cloud = g.core.getGrainCloud();
    EXPECT_NEAR(cloud.speed, 1.0, 1e-6);
    EXPECT_NEAR(cloud.pitch, 2.0, 1e-6);
    EXPECT_NEAR(cloud.spread, 0.04 * std::pow(0.3, 1.8), 1e-6);
    EXPECT_NEAR(cloud.rate, g.rate->getParameter()->getScaledValue() / rate, 1e-9);
    EXPECT_EQ(cloud.grainLength, (int)(g.grainSize->getParameter()->getScaledValue() * rate));
}
