// 3-Band EQ, Mix Utility, Panner and Stereo Image: their maps into the cores, the two effects that never
// mix dry and wet, the pan laws and the mono preview.
#include "EffectTestSupport.h"

#include "effects/types/EQ3Effect.h"
#include "effects/types/MixUtilityEffect.h"
#include "effects/types/PannerEffect.h"
#include "effects/types/StereoImageEffect.h"
#include "gui/EffectMeter.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectButtonModulated.h"
#include "modulation/PinComponent.h"
#include "processor/parameters/QMParameterComboBox.h"

#include <cmath>

using namespace effects_test;

namespace
{
// GoogleTest wants one fixture class per suite name, so the tests below get their own name on top
// of the shared fixture.
struct MixingEffects : RateFixture
{
};

// The effect's whole per-sample entry after n frames of the same input.
template <class E> StereoFrame settle(E& effect, StereoFrame in, int n)
{
    // Only the last frame is returned, so n must be long enough for smoothers and fades to arrive.
    // The call goes through processStereo, which includes the enable fade and the output fader;
    // tests of the bare effect call processStereoFrame instead.
    StereoFrame out{};
    for (int i = 0; i < n; ++i)
        out = effect.processStereo(in);
    return out;
}
} // namespace

TEST_F(MixingEffects, EQ3BandGainsAndTheirUnityMean)
{
    struct Case
    {
        float low, mid, high;
        bool unity;
        float gains[3];
    };
    // With unity on, each gain is divided by the mean of the three. For 8, 1, 1 the mean is 10 /
    // 3, giving 2.4, 0.3 and 0.3; for 2, 0, 1 the mean is already 1 and nothing changes. With
    // unity off the gains pass as they are, even three zeros.
    const Case cases[] = {
        {8.0f, 1.0f, 1.0f, true, {2.4f, 0.3f, 0.3f}},
        {0.0f, 0.0f, 0.0f, true, {1.0f, 1.0f, 1.0f}}, // no division by a zero sum
        {2.0f, 0.0f, 1.0f, true, {2.0f, 0.0f, 1.0f}},
        {8.0f, 1.0f, 0.5f, false, {8.0f, 1.0f, 0.5f}},
        {0.0f, 0.0f, 0.0f, false, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        const auto g = EQ3Effect::bandGains(c.low, c.mid, c.high, c.unity);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(g[(size_t)i], c.gains[i], 1e-6f) << c.low << " " << c.mid << " " << c.high;
    }

    EQ3Effect eq(nullptr, nullptr);
    // Nothing has called updateParameters yet, so the constructor itself must have passed the
    // default crossovers on.
    EXPECT_NEAR(eq.core.splitter.lowCrossoverSmoother.target, 699.3f, 0.05f);
    EXPECT_NEAR(eq.core.splitter.highCrossoverSmoother.target, 6993.0f, 0.5f);
    EXPECT_EQ(parameterOf(eq.low).getCurrentValueText(16), "1.00 x");
    // Full LOW stands for a gain of 8, while the untouched MID and HIGH stand at 1. With UNITY on
    // that is the first row of the table above.
    parameterOf(eq.low).setValue(1.0f);
    parameterOf(eq.unity).setValue(1.0f);
    eq.updateParameters();
    EXPECT_FLOAT_EQ(eq.core.splitter.lowGain.target, 2.4f);
    EXPECT_FLOAT_EQ(eq.core.splitter.midGain.target, 0.3f);
    EXPECT_FLOAT_EQ(eq.core.splitter.highGain.target, 0.3f);
    EXPECT_FLOAT_EQ(parameterOf(eq.low).getValue(), 1.0f) << "the stored gain stays";
    // Each text: its share of the sum of the normalised values, 1 + 0.5 + 0.5.
    EXPECT_EQ(parameterOf(eq.low).getCurrentValueText(16), "50.0%");
    EXPECT_EQ(parameterOf(eq.mid).getCurrentValueText(16), "25.0%");
    // UNITY scaled what the core got and left the parameter alone, so switching it off brings the
    // 8 back.
    parameterOf(eq.unity).setValue(0.0f);
    eq.updateParameters();
    EXPECT_EQ(parameterOf(eq.low).getCurrentValueText(16), "8.00 x");
}

TEST_F(MixingEffects, EQ3AndMixUtilityNeverMixInTheDrySignal)
{
    EQ3Effect eq(nullptr, nullptr);
    MixUtilityEffect utility(nullptr, nullptr);
    EXPECT_FALSE(eq.getMixSlider().isVisible());
    EXPECT_FALSE(utility.getMixSlider().isVisible());
    // The width ends at the last control, so the hidden MIX leaves no gap on the panel.
    EXPECT_EQ(eq.getWidth(), eq.unity->getRight());
    EXPECT_EQ(utility.getWidth(), utility.invertRight->getRight());

    // Relies on UNITY being off by default: with it on, three zero gains would become three ones
    // and the EQ would not be silent.
    for (auto* p : {&parameterOf(eq.low), &parameterOf(eq.mid), &parameterOf(eq.high)})
        p->setValue(0.0f);
    parameterOf(utility.gainSlider).setValue(0.0f);
    for (Effect* e : std::initializer_list<Effect*>{&eq, &utility})
    {
        // A stored MIX of 0 would mean pure dry signal, so an effect that used it would give back
        // the 0.5 sent in.
        e->getMixSlider().getParameter()->setValue(0.0f);
        e->updateMix();
        e->reset();
        const auto y = settle(*e, {0.5f, -0.5f}, 2000);
        EXPECT_LT(std::abs(y.left), 1e-4f) << e->getId() << ": silent whatever the stored MIX";
        EXPECT_LT(std::abs(e->processMono(0.5f)), 1e-4f) << e->getId();
    }

    // The enable fade and the output fader still apply.
    utility.getOutputMeter().setValue(1.0, juce::sendNotificationSync);
    // (0.35 / 0.7)^3 is 0.125, so an input of 0.5 leaves the effect at 0.0625, before the fader.
    parameterOf(utility.gainSlider).setValue(0.35f);
    utility.reset();
    // Taken from the same function the effect offers, so a changed fader curve does not break the
    // check.
    const float fader = Effect::faderGain(1.0);
    EXPECT_NEAR(settle(utility, {0.5f, 0.5f}, 2000).left, 0.0625f * fader, 1e-5f);
    utility.setActive(false);
    // A quarter of a second lets the enable fade finish. After it the gain of 0.125 no longer
    // counts: the input of 0.5 meets the fader alone.
    EXPECT_NEAR(settle(utility, {0.5f, 0.5f}, (int)(0.25 * rate)).left, 0.5f * fader, 1e-5f)
        << "switched off, the input passes the fader";
}

TEST_F(MixingEffects, MixUtilityGainPolarityAndDcBlocker)
{
    struct Case
    {
        float value, factor;
    };
    MixUtilityEffect utility(nullptr, nullptr);
    // (v / 0.7)^3.
    for (const auto& c : {Case{0.0f, 0.0f}, Case{0.35f, 0.125f}, Case{0.7f, 1.0f}, Case{1.0f, 2.9154519f}})
    {
        // The cube makes 0.7 the unity point; the top of the knob is (1 / 0.7)^3, about 2.915.
        parameterOf(utility.gainSlider).setValue(c.value);
        utility.updateParameters();
        EXPECT_NEAR(utility.gain.target, c.factor, 1e-5f) << c.value;
    }
    EXPECT_EQ(parameterOf(utility.gainSlider).xmlKey, "Gain") << "the key \"xml\" stands for the name";

    MixUtilityEffect fresh(nullptr, nullptr);
    EXPECT_EQ(fresh.dcBlocker.bypass.getPosition(), 1.0f) << "built filtering";
    EXPECT_TRUE(fresh.dcBlocker.bypass.isRamping()) << "and fading out";
    StereoFrame y{};
    // The blocker starts in the path and fades out, so the exact comparison holds only once these
    // 20 ms have run.
    for (int i = 0; i < (int)(0.02 * rate); ++i)
        y = fresh.processStereoFrame({0.3f, 0.3f});
    EXPECT_EQ(y.left, 0.3f) << "at the defaults the signal passes unchanged";

    struct Polarity
    {
        float invertLeft, invertRight, sum;
        float mono;
    };
    // Inverting either side alone makes the sum 0, which cannot tell left from right. The mono
    // result does: -0.3 when the left is inverted, +0.3 when the right is.
    for (const auto& p : {Polarity{1.0f, 0.0f, 0.0f, -0.3f}, Polarity{0.0f, 1.0f, 0.0f, 0.3f},
                          Polarity{1.0f, 1.0f, -0.6f, -0.3f}})
    {
        parameterOf(fresh.invertLeft).setValue(p.invertLeft);
        parameterOf(fresh.invertRight).setValue(p.invertRight);
        fresh.updateParameters();
        // One frame after updateParameters already has the new signs.
        const auto frame = fresh.processStereoFrame({0.3f, 0.3f});
        EXPECT_FLOAT_EQ(frame.left + frame.right, p.sum);
        EXPECT_FLOAT_EQ(fresh.processMonoSample(0.3f), p.mono) << "mono takes the left sign only";
    }

    // Both inversions are still on from the last case, so the output may be negative and the check
    // takes its magnitude.
    parameterOf(fresh.dcBlock).setValue(1.0f);
    fresh.updateParameters();
    for (int i = 0; i < (int)rate; ++i)
        y = fresh.processStereoFrame({0.3f, 0.3f});
    EXPECT_LT(std::abs(y.left), 1e-3f) << "DC BLOCK removes the offset";
}

TEST_F(MixingEffects, PanLawsAtTheEdgesAndTheCentre)
{
    struct Case
    {
        int law;
        float pan, left, right;
    };
    const float c0 = 0.70710677f, root2 = 1.41421356f;
    // Law 0 has 1 at the edges and 0.707 in the centre. Law 1 is the same curve times the root of
    // 2, so the centre is 1 and the edges 1.414. Law 2 keeps the near side at 1 and lowers the far
    // side in a straight line: at -0.5 the right gets 0.5, at 0.25 the left gets 0.75.
    const Case cases[] = {
        {0, -1.0f, 1.0f, 0.0f}, {0, 0.0f, c0, c0},      {0, 1.0f, 0.0f, 1.0f},   {1, -1.0f, root2, 0.0f},
        {1, 0.0f, 1.0f, 1.0f},  {1, 1.0f, 0.0f, root2}, {2, -1.0f, 1.0f, 0.0f},  {2, 0.0f, 1.0f, 1.0f},
        {2, 1.0f, 0.0f, 1.0f},  {2, -0.5f, 1.0f, 0.5f}, {2, 0.25f, 0.75f, 1.0f},
    };
    PannerEffect panner(nullptr, nullptr);
    EXPECT_EQ(panner.core.getPanLaw(), 0);
    EXPECT_EQ(panner.panLaw->getColumns(), 1);
    for (const auto& c : cases)
    {
        // Maps a pan from -1 to 1 onto the normalised 0 to 1, so -0.5 is stored as 0.25.
        parameterOf(panner.pan).setValue((c.pan + 1.0f) * 0.5f);
        panner.panLaw->getParameter()->setScaledValue((float)c.law, true);
        // Just one frame is read per case, so the reset must bring in pan and law without a glide.
        panner.reset();
        const auto y = panner.processStereoFrame({1.0f, 1.0f});
        EXPECT_NEAR(y.left, c.left, 1e-6f) << "law " << c.law << " at " << c.pan;
        EXPECT_NEAR(y.right, c.right, 1e-6f) << "law " << c.law << " at " << c.pan;
        EXPECT_EQ(panner.processMonoSample(0.4f), 0.4f) << "mono is not panned";
    }

    // A law outside 0..2 keeps the law; a new one acts at the next sample.
    panner.panLaw->getParameter()->setScaledValue(5.0f, false);
    panner.updateParameters();
    // The last case left law 2 and a pan of 0.25, and the following checks build on both.
    EXPECT_EQ(panner.core.getPanLaw(), 2);
    EXPECT_NEAR(panner.processStereoFrame({1.0f, 1.0f}).right, 1.0f, 1e-6f);
    panner.panLaw->getParameter()->setScaledValue(1.0f, true);
    panner.updateParameters();
    // Works out the law 1 gain between the tabled points: at 0.25 the left is about 0.569, the
    // right is that plus 0.25, and times the root of 2 the right becomes about 1.158. No reset
    // comes before the frame, so the new law must act without one.
    const float p = 0.25f, left = (p + 2.4142137f) * (p * -0.20710677f) + c0;
    EXPECT_NEAR(panner.processStereoFrame({1.0f, 1.0f}).right, (left + p) * root2, 1e-6f);
}

TEST_F(MixingEffects, StereoImageMonoPreviewAndMonoInput)
{
    StereoImageEffect image(nullptr, nullptr);
    EXPECT_EQ(image.core.mode, 0);
    EXPECT_FLOAT_EQ(image.core.width, 0.5f);
    EXPECT_FALSE(image.core.monoPreview);
    EXPECT_EQ(image.mode->getParameter()->xmlKey, "MODE") << "the key \"xml\" stands for the name";
    EXPECT_EQ(image.mode->getColumns(), 2);
    EXPECT_EQ(image.mode->buttons.size(), 8);

    auto& width = parameterOf(image.width);
    width.setValueFromText("150");
    // On the same scale the default of 0.5 reads as 100.
    EXPECT_FLOAT_EQ(width.getValue(), 0.75f) << "a typed width is divided by 200";

    parameterOf(image.mono).setValue(1.0f);
    for (int m = 0; m < 8; ++m)
    {
        image.mode->getParameter()->setScaledValue((float)m, true);
        image.updateParameters();
        EXPECT_EQ(image.core.mode, m);
        for (int i = 0; i < 300; ++i)
        {
            const float x = std::sin(0.05f * (float)i);
            // The right side is a fifth of the left, so equal outputs can come only from the
            // preview and not from equal inputs.
            const auto y = image.processStereoFrame({x, 0.2f * x});
            // ASSERT ends the test at the first mismatch; otherwise a broken preview could report
            // up to 2400 frames.
            ASSERT_EQ(y.left, y.right) << "mode " << m;
            EXPECT_EQ(image.processMonoSample(x), x);
        }
    }
}

// Controls a row shows: the hidden MIX offers no pin.
TEST_F(RowFixture, TheHiddenMixPinsOfEQ3AndMixUtilityAreNeverShown)
{
    row().addEffectOfType(29);
    row().addEffectOfType(30);
    // The third effect is the counter-check: its MIX is visible, so its pin must be found under
    // the frame.
    row().addEffectOfType(31);
    flush();
    for (int i = 0; i < 3; ++i)
    {
        auto* e = effectAt(i);
        auto* pin = e->getMixSlider().getPin();
        ASSERT_NE(pin, nullptr);
        const bool hidden = i < 2;
        EXPECT_EQ(pin->hidden, hidden) << e->getId();
        auto* frame = &row().getFrame(i)->getController();
        EXPECT_EQ(pin->getParentComponent() == frame, !hidden) << e->getId() << ": shown under the frame";
        EXPECT_EQ(e->getMixSlider().isVisible(), !hidden) << e->getId();
    }
}
