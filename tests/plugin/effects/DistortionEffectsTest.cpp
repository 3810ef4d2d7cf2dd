/*
 * Checks the curves, knob maps and sample processing of six effects, and one size parameter,
 * against worked numbers. A test builds an effect, writes control values into its parameters and
 * calls updateParameters to carry them into the fields that processing uses. It then reads those
 * fields directly or pushes samples through and looks at the output. Where a gain glides and its
 * settled value matters, reset or a stretch of samples comes between the update and the check. No
 * effect object is shared between tests.
 */
#include "EffectTestSupport.h"

#include "effects/types/ChebyshevEffect.h"
#include "effects/types/ContrastEffect.h"
#include "effects/types/QMVeskWavesetSizeParam.h"
#include "effects/types/SaturationEffect.h"
#include "effects/types/VeskRectifyEffect.h"
#include "effects/types/VeskShapeEffect.h"
#include "effects/types/WavesetEffect.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectButtonModulated.h"
#include "modulation/EffectIconButton.h"
#include "processor/parameters/QMParameterComboBox.h"

#include <cmath>

using namespace effects_test;

namespace
{
struct DistortionFacts : ::testing::Test
{
    // As a member it is constructed before each test body and destroyed after it, so it outlives
    // the effects that the body holds as locals.
    RateScope scope;
};

// The shape coefficient that a SHAPE knob position gives.
float shapeCoefficient(float knob)
{
    VeskShapeEffect e(nullptr, nullptr);
    e.shapeSlider->getParameter()->setValue(knob);
    // Setting the parameter alone does not move k; updateParameters derives it from the knob.
    e.updateParameters();
    return e.k;
}
} // namespace

TEST_F(DistortionFacts, ContrastWorkedValues)
{
    struct Case
    {
        float x, amount, y;
    };
    // The first row is 0.5 + sin(0.7857) = 0.5 + 0.7073, so the output may exceed full scale. The
    // last row is its mirror image: the curve is odd.
    for (const auto& c : {Case{0.5f, 0.0f, 1.2073f}, Case{0.25f, 1.0f, 1.2342f}, Case{0.0f, 1.0f, 0.0f},
                          Case{-0.5f, 0.0f, -1.2073f}})
        EXPECT_NEAR(ContrastEffect::shape(c.x, c.amount), c.y, 1e-4f) << c.x << " at " << c.amount;
    // Exact equality on purpose: std::sin of a float is the single-precision overload, and a sum
    // done in double could differ in the last bits.
    EXPECT_EQ(ContrastEffect::shape(0.5f, 0.0f), 0.5f + std::sin(0.78571427f)) << "single precision";

    ContrastEffect contrast(nullptr, nullptr);
    contrast.amountSlider->getParameter()->setValue(1.0f);
    contrast.updateParameters();
    // The channels get different inputs, so swapping them or feeding one into both would show. The
    // first frame already has the full amount, with no glide.
    const auto y = contrast.processStereoFrame({0.25f, 0.5f});
    EXPECT_EQ(y.left, ContrastEffect::shape(0.25f, 1.0f));
    EXPECT_EQ(y.right, ContrastEffect::shape(0.5f, 1.0f));
    EXPECT_EQ(contrast.amountSlider->getParameter()->randomMaximum, 0.8f);
}

TEST_F(DistortionFacts, VeskShapeWorkedValues)
{
    // The four points fit 0.99 times the signed square of 2 * knob - 1: at 0.75 that is 0.99 * 0.5
    // * 0.5 = 0.2475. Staying short of 1 keeps (1 - k) and (1 + k) away from zero.
    EXPECT_FLOAT_EQ(shapeCoefficient(1.0f), 0.99f);
    EXPECT_FLOAT_EQ(shapeCoefficient(0.0f), -0.99f);
    EXPECT_FLOAT_EQ(shapeCoefficient(0.75f), 0.2475f);
    EXPECT_EQ(shapeCoefficient(0.5f), 0.0f);

    struct Case
    {
        const char* what;
        float x, k, o, y, tolerance;
    };
    // The split rows push the signal away from zero by o, with its sign: 0.2 becomes 0.45 and -0.2
    // becomes -0.45, while an exact zero stays zero. A tolerance of 0 demands the input back
    // unchanged.
    const Case cases[] = {
        {"neutral", 0.37f, 0.0f, 0.0f, 0.37f, 0.0f},
        {"square", 0.1f, 0.99f, 0.0f, 0.99977f, 1e-4f},
        {"split up", 0.2f, 0.0f, 0.25f, 0.45f, 1e-6f},
        {"split down", -0.2f, 0.0f, 0.25f, -0.45f, 1e-6f},
        {"split of zero", 0.0f, 0.0f, 0.25f, 0.0f, 0.0f},
        {"below 1e-5 is bypassed", 5e-6f, 0.99f, 0.25f, 5e-6f, 0.0f},
        {"needle beyond the pole", 1.1f, -0.99f, 0.0f, -0.00028f, 1e-5f},
        {"needle at full scale", 1.0f, -0.99f, 0.0f, 1.0f, 1e-3f},
    };
    for (const auto& c : cases)
    {
        // The order matters: the curve comes first and the offset is added to its result.
        const float y = VeskShapeEffect::split(VeskShapeEffect::shape(c.x, c.k), c.o);
        EXPECT_NEAR(y, c.y, c.tolerance) << c.what;
    }
}

// The needle shape's denominator reaches zero just above full scale; sweeping across it gives finite,
// bounded samples, positive before the pole and inverted beyond it.
TEST_F(DistortionFacts, VeskShapeStaysFiniteAcrossThePole)
{
    VeskShapeEffect e(nullptr, nullptr);
    e.shapeSlider->getParameter()->setValue(0.0f);
    e.updateParameters();
    const double c = e.k;
    // Solves (1 - c)^2 + 4 c x = 0 for x. With c = -0.99 that is 3.9601 / 3.96, about 1.000025.
    const double pole = (1.0 - c) * (1.0 - c) / (-4.0 * c);
    // The fixed inputs 1.00002 and 1.0001 further down rely on the pole lying between them.
    ASSERT_GT(pole, 1.0);
    ASSERT_LT(pole, 1.0001);
    // Covers 2e-5 on either side of the pole. Floats just above 1 are about 1.2e-7 apart, so steps
    // of 1e-8 miss none of them, though many repeat.
    for (int i = -2000; i <= 2000; ++i)
    {
        const float x = (float)(pole + i * 1e-8);
        for (const float s : {x, -x})
        {
            const auto y = e.processStereoFrame({s, s});
            ASSERT_TRUE(std::isfinite(y.left)) << s;
            ASSERT_LE(std::abs(y.left), 1.0f) << s;
        }
    }
    EXPECT_GT(e.processMonoSample(1.00002f), 0.5f);
    EXPECT_LT(e.processMonoSample(1.0001f), 0.0f) << "sign inverted beyond the pole";
    EXPECT_LT(e.processMonoSample(-1.0001f), 1.0f);
    EXPECT_GT(e.processMonoSample(-1.0001f), 0.0f);
    for (const float big : {2.0f, 100.0f, 1.0e6f})
        EXPECT_TRUE(std::isfinite(e.processMonoSample(big)));
}

TEST_F(DistortionFacts, VeskRectifyFadesInAndRectifies)
{
    VeskRectifyEffect fresh(nullptr, nullptr);
    fresh.dcBlock->getParameter()->setValue(0.0f);
    fresh.updateParameters();
    // There is no reset here, so the very first sample meets the gain while it is still rising.
    EXPECT_LT(fresh.processMonoSample(1.0f), 0.9f) << "the upper gain fades in from 0";

    VeskRectifyEffect full(nullptr, nullptr);
    full.lowerSlider->getParameter()->setValue(0.0f); // -100 %
    full.dcBlock->getParameter()->setValue(0.0f);
    full.updateParameters();
    full.reset();
    // 0.05 s of silence lets the gains arrive before the values are compared. With the lower gain
    // at -1, an input of -0.5 then comes out as 0.5.
    for (int i = 0; i < (int)(0.05 * rate); ++i)
        full.processStereoFrame({0.0f, 0.0f});
    for (const float x : {0.5f, -0.5f, -0.25f, 1.0f})
    {
        const auto y = full.processStereoFrame({x, -x});
        EXPECT_NEAR(y.left, std::abs(x), 1e-5f) << x;
        EXPECT_NEAR(y.right, std::abs(x), 1e-5f) << x;
    }

    // A new one is a half-wave rectifier (mean 0.5 on a square wave) whose DC blocker takes the mean away.
    VeskRectifyEffect half(nullptr, nullptr);
    half.reset();
    const int period = 200, n = 2 * (int)rate;
    double mean = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const float y = half.processMonoSample((i / (period / 2)) % 2 == 0 ? 1.0f : -1.0f);
        // Only the last ten whole periods are averaged: the blocker has had most of the two
        // seconds to settle, and whole periods keep the square wave itself from tilting the mean.
        if (i >= n - 10 * period)
            mean += y / (10.0 * period);
    }
    EXPECT_NEAR(mean, 0.0, 0.02);
}

TEST_F(DistortionFacts, SaturationCurvesAndGain)
{
    // Curve indices 2 to 4 are not offered, so from item 2 on the index is the item plus 3.
    const int curves[] = {0, 1, 5, 6, 7, 8, 9, 10};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(SaturationEffect::curveForItem((float)i), curves[i]) << i;
    // One below the range, one past its end, far beyond it, and NaN, which fails every ordered
    // comparison: each falls back to curve 0.
    for (const float bad : {-1.0f, 8.0f, 100.0f, std::nanf("")})
        EXPECT_EQ(SaturationEffect::curveForItem(bad), 0) << bad;

    SaturationEffect sat(nullptr, nullptr);
    EXPECT_EQ(sat.clipMode->getColumns(), 2);
    EXPECT_EQ(sat.clipMode->getWidth(), SaturationEffect::clipModeWidth);
    sat.clipMode->getParameter()->setScaledValue(2.0f, true);
    sat.gain->getParameter()->setValue(1.0f);
    sat.updateParameters();
    EXPECT_EQ(sat.curve.curveIndex, 5);
    EXPECT_FLOAT_EQ(sat.inputGain.target, 16.0f);
    sat.gain->getParameter()->setValue(0.25f);
    sat.clipMode->getParameter()->setScaledValue(0.0f, true);
    sat.updateParameters();
    // Brings the running gain to its target, so that a single sample shows the settled result: 2.0
    // * 0.25 = 0.5.
    sat.reset();
    EXPECT_FLOAT_EQ(sat.inputGain.target, 0.25f);
    EXPECT_FLOAT_EQ(sat.processMonoSample(2.0f), 0.5f) << "gain 0.25 then the hard clip";
    sat.gain->getParameter()->setValue(1.0f);
    sat.updateParameters();
    sat.reset();
    EXPECT_FLOAT_EQ(sat.processMonoSample(0.5f), 1.0f) << "x16 clipped to 1";
}

TEST_F(DistortionFacts, ChebyshevWeightsAndNormalisation)
{
    ChebyshevEffect cheb(nullptr, nullptr);
    // The array counts from 0 and the labels from 1, so index 2 is the third harmonic.
    EXPECT_EQ(cheb.harmonics[2]->getParameter()->xmlKey, "Amount3");
    EXPECT_EQ(cheb.harmonics[2]->getParameter()->displayName, "Amount 3");
    EXPECT_EQ(cheb.harmonics[2]->shortLabel.getText(), "3");
    cheb.harmonics[2]->getParameter()->setValue(1.0f);
    cheb.updateParameters();
    cheb.reset();
    cheb.processMonoSample(0.0f);
    // A new effect already has harmonic 1 at full, so the amounts sum to 2 and the gain is 1 / 2.
    // Below, 0.3 + 0.3 = 0.6 is not boosted.
    EXPECT_FLOAT_EQ(cheb.core.normalisation, 0.5f) << "harmonics 1 and 3 at 100 % share the gain";
    cheb.harmonics[0]->getParameter()->setValue(0.3f);
    cheb.harmonics[2]->getParameter()->setValue(0.3f);
    cheb.updateParameters();
    cheb.reset();
    cheb.processMonoSample(0.0f);
    EXPECT_FLOAT_EQ(cheb.core.normalisation, 1.0f) << "a sum below 1 is left alone";

    // T8 of a loud input would grow as x^8: two in a row overflowed. Held to -1..1, it stays bounded.
    ChebyshevEffect first(nullptr, nullptr), second(nullptr, nullptr);
    // Harmonic 8 alone. At the sine's peak of 3.5, an unlimited T8 would already give about 2.4
    // million in the first effect.
    for (auto* c : {&first, &second})
    {
        c->harmonics[0]->getParameter()->setValue(0.0f);
        c->harmonics[7]->getParameter()->setValue(1.0f);
        c->updateParameters();
        c->reset();
    }
    float peak = 0.0f;
    for (int i = 0; i < 4800; ++i)
    {
        const float x = 3.5f * (float)std::sin(0.01 * i);
        const auto y = second.processStereoFrame(first.processStereoFrame({x, -x}));
        ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right)) << i;
        peak = juce::jmax(peak, std::abs(y.left), std::abs(y.right));
    }
    EXPECT_LT(peak, 2.5f);
    EXPECT_EQ(ChebyshevEffect::toDomain(0.75f), 0.75f) << "full-scale input is untouched";
}

TEST_F(DistortionFacts, WavesetSizeGainAndRandomise)
{
    QMVeskWavesetSizeParam sets;
    EXPECT_EQ(sets.getScaledValue(), 100.0f);
    EXPECT_EQ(sets.getCurrentValueText(10), "100");
    struct Case
    {
        float x, count;
    };
    // The counts fit 2 + 998 x^2 with the fraction dropped: 0.5 gives 251.5, hence 251.
    for (const auto& c : {Case{0.0f, 2.0f}, Case{1.0f, 1000.0f}, Case{0.5f, 251.0f}})
        EXPECT_EQ(sets.convertFrom0to1(c.x), c.count) << c.x;
    // Typed counts outside 2 to 1000 land on the nearer end.
    for (const auto& [typed, x] : {std::pair{"1000", 1.0f}, {"2", 0.0f}, {"1", 0.0f}, {"5000", 1.0f}})
    {
        sets.setValueFromText(typed);
        EXPECT_NEAR(sets.getValue(), x, 1e-6f) << typed;
    }
    sets.setValueFromText("100");
    EXPECT_NEAR(sets.getScaledValue(), 100.0f, 1.0f);

    WavesetEffect waveset(nullptr, nullptr);
    waveset.updateParameters();
    EXPECT_EQ(waveset.core.left.setsPerGroup, 100);
    // The gain knob covers -1 to 1 and a new effect rests at 0, as the checks at both ends below
    // show.
    EXPECT_FLOAT_EQ(waveset.core.gainSmoother.target, 0.0f);
    waveset.gain->getParameter()->setValue(1.0f);
    waveset.sets->getParameter()->setValue(1.0f);
    waveset.smooth->getParameter()->setValue(1.0f);
    waveset.updateParameters();
    EXPECT_FLOAT_EQ(waveset.core.gainSmoother.target, 1.0f);
    EXPECT_EQ(waveset.core.right.setsPerGroup, 1000);
    EXPECT_TRUE(waveset.core.right.smooth);
    waveset.gain->getParameter()->setValue(0.0f);
    waveset.updateParameters();
    EXPECT_FLOAT_EQ(waveset.core.gainSmoother.target, -1.0f);

    waveset.sets->getParameter()->setValue(0.314f);
    // Repeated so that a control touched by only some of the draws would still be caught.
    for (int i = 0; i < 20; ++i)
        waveset.randomize();
    EXPECT_FLOAT_EQ(waveset.sets->getParameter()->getValue(), 0.314f) << "SETS is left out of randomise";
    EXPECT_EQ(waveset.headerItems.back(), waveset.smooth.get());
    EXPECT_EQ(waveset.smooth->getParameter()->xmlKey, "SMOOTH");
}
