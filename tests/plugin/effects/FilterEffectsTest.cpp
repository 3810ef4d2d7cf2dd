/*
 * Runs four filter effects without a row and checks them in two ways: by the level of a sine sent
 * through them, and by reading the values that reach their cores. Tests set normalised parameter
 * values from 0 to 1, and updateParameters carries them into the core, so a core value may be read
 * only after that call. The sine helper makes the call itself. The last test drives the four
 * effects through their common base to check that clearing leaves no tail.
 */
#include "EffectTestSupport.h"

#include "effects/types/BasicFilterEffect.h"
#include "effects/types/CombFilterEffect.h"
#include "effects/types/LadderFilterEffect.h"
#include "effects/types/OnePoleFilterEffect.h"
#include "gui/controls/QMRadioCombo.h"
#include "processor/parameters/QMParameterComboBox.h"

#include <cmath>

using namespace effects_test;

namespace
{
// The RMS of the effect's wet output for a sine, after a settling second.
template <class E> float rmsOf(E& effect, float hz)
{
    // Takes up what the caller has just set, so a test can change a knob and measure at once.
    effect.updateParameters();
    effect.reset();
    const double w = juce::MathConstants<double>::twoPi * hz / rate;
    double sum = 0.0;
    // Half a second holds a whole number of periods of each frequency used here, for example 30 at
    // 60 Hz, so no partial cycle bends the result.
    const int settle = (int)rate, measure = (int)rate / 2;
    for (int i = 0; i < settle + measure; ++i)
    {
        const float x = (float)std::sin(w * i);
        const auto y = effect.processStereoFrame({x, x});
        if (i >= settle)
            sum += (double)y.left * y.left;
    }
    // A full-scale sine has an RMS of 0.7071; times the root of 2 that is 1, so the limits in the
    // tests read as plain gains.
    return (float)std::sqrt(sum / measure) * std::sqrt(2.0f);
}

// GoogleTest builds a new fixture for each test, so the scope opens before the test body and
// closes after it.
struct FilterFacts : ::testing::Test
{
    RateScope scope;
};
} // namespace

TEST_F(FilterFacts, BasicFilterModesShapeTheSpectrum)
{
    BasicFilterEffect f(nullptr, nullptr);
    f.cutoff->getParameter()->setValue(0.35f); // about 877 Hz
    EXPECT_GT(rmsOf(f, 100.0f), 0.9f);
    EXPECT_LT(rmsOf(f, 8000.0f), 0.05f) << "low-pass";
    // The three modes sit at 0, 0.5 and 1 of the normalised range.
    f.mode->getParameter()->setValue(0.5f);
    EXPECT_LT(rmsOf(f, 100.0f), 0.05f) << "high-pass";
    EXPECT_GT(rmsOf(f, 8000.0f), 0.9f);
    f.mode->getParameter()->setValue(1.0f);
    EXPECT_LT(rmsOf(f, 60.0f), 0.2f) << "band-pass";
    EXPECT_LT(rmsOf(f, 12000.0f), 0.2f);
    f.mode->getParameter()->setValue(0.0f);
    // No reset and no sample comes between this call and the check, so the type must change inside
    // updateParameters.
    f.updateParameters();
    EXPECT_EQ(f.core.biquad.type(), gam::LOW_PASS) << "back to low-pass at once";
    f.resonance->getParameter()->setValue(0.5f);
    f.updateParameters();
    EXPECT_NEAR(f.core.biquad.res(), 0.5 / 6.0, 1e-6) << "the biquad gets 0.5 / REZ as written";
}

TEST_F(FilterFacts, CombFeedbackAndSlewFollowTheirLaws)
{
    CombFilterEffect comb(nullptr, nullptr);
    struct Case
    {
        // The knob is bipolar with its zero at 0.5. For 0.75 the signed value is 2 x 0.75 - 1 =
        // 0.5, and its fourth root gives a loop gain of about 0.841.
        float knob, amount;
    };
    // At -100 % the core holds the loop at 0.99: a feedback of 1 through the DC blocker, whose gain rises a
    // little above 1 away from DC, would grow.
    for (const auto& c : {Case{0.0f, -0.99f}, Case{0.75f, std::pow(0.5f, 0.25f)}, Case{0.5f, 0.0f}})
    {
        comb.feedback->getParameter()->setValue(c.knob);
        comb.updateParameters();
        // Reads the target of the smoother, which is set at once; the running value would need
        // samples to arrive.
        EXPECT_NEAR(comb.core.feedback.target, c.amount, 1e-4f) << c.knob;
    }
    comb.slew->getParameter()->setValue(0.0f);
    comb.updateParameters();
    EXPECT_FLOAT_EQ(comb.core.frequency.time, 0.01f);
    comb.slew->getParameter()->setValue(1.0f);
    comb.updateParameters();
    EXPECT_FLOAT_EQ(comb.core.frequency.time, 0.61f);
    comb.range->getParameter()->setValue(0.0f);
    comb.frequency->getParameter()->setValue(0.0f);
    comb.updateParameters();
    EXPECT_FLOAT_EQ(comb.core.frequency.target, 0.05f) << "Low at 0 runs at 0.05 Hz";
}

TEST_F(FilterFacts, LadderCutoffIsHeldInsideItsRange)
{
    LadderFilterEffect ladder(nullptr, nullptr);
    ladder.updateParameters();
    // The core keeps the cutoff as an angular frequency: the default 17500 Hz is about 109956
    // rad/s, and the 20 Hz below about 126.
    EXPECT_NEAR(ladder.core.left.cutoff, 2.0 * juce::MathConstants<double>::pi * 17500.0, 1e-6);
    EXPECT_EQ(ladder.core.right.outputStage, 3);
    ladder.cutoff->getParameter()->setValue(0.0f);
    ladder.updateParameters();
    EXPECT_NEAR(ladder.core.left.cutoff, 2.0 * juce::MathConstants<double>::pi * 20.0, 1e-6);
    ladder.cutoff->getParameter()->setValue(0.3f);
    EXPECT_LT(rmsOf(ladder, 10000.0f), 0.02f);
}

TEST_F(FilterFacts, OnePoleHighPassAtTheTopLeavesAlmostNothing)
{
    OnePoleFilterEffect pole(nullptr, nullptr);
    pole.mode->getParameter()->setValue(1.0f);
    EXPECT_LT(rmsOf(pole, 1000.0f), 0.1f);
    // The same mode with a lower cutoff must let 10 kHz through, which shows that the near silence
    // above came from the cutoff and not from a dead path.
    pole.cutoff->getParameter()->setValue(0.3f);
    EXPECT_GT(rmsOf(pole, 10000.0f), 0.8f);
}

TEST_F(FilterFacts, ClearSilencesTheNextWetSample)
{
    BasicFilterEffect basic(nullptr, nullptr);
    CombFilterEffect comb(nullptr, nullptr);
    LadderFilterEffect ladder(nullptr, nullptr);
    OnePoleFilterEffect pole(nullptr, nullptr);
    // The list type is spelled out because four different pointer types give the compiler no
    // common type to deduce.
    for (Effect* e : std::initializer_list<Effect*>{&basic, &comb, &ladder, &pole})
    {
        for (int i = 0; i < 500; ++i)
            e->processStereoFrame({0.8f, -0.8f});
        e->clear();
        // With zero input, whatever comes out is left-over state; the checks ask for exactly 0,
        // not for a small value.
        const auto y = e->processStereoFrame({0.0f, 0.0f});
        EXPECT_EQ(y.left, 0.0f) << e->getId();
        EXPECT_EQ(y.right, 0.0f) << e->getId();
    }
}
