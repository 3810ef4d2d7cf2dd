// Overdrive, Wavefold and Bitcrush: their controls' maps into the cores and what they do to a signal.
#include "EffectTestSupport.h"

#include "effects/types/BitcrushEffect.h"
#include "effects/types/OverdriveEffect.h"
#include "effects/types/WavefoldEffect.h"
#include "gui/controls/QMRadioCombo.h"
#include "processor/parameters/QMParameterComboBox.h"

#include <cmath>
#include <set>

using namespace effects_test;

namespace
{
// Adds nothing to RateFixture; the separate type gives these tests their own suite name, since
// TEST_F names the suite after the fixture class.
struct DriveEffects : RateFixture
{
};

} // namespace

TEST_F(DriveEffects, OverdriveMapsItsControlsIntoTheCore)
{
    OverdriveEffect drive(nullptr, nullptr);
    // Read before any updateParameters call, so the constructor itself must have loaded the
    // defaults into the core.
    EXPECT_FLOAT_EQ(drive.core.threshold.target, 0.33f) << "the default threshold";
    EXPECT_FLOAT_EQ(drive.core.inputGain.target, 1.0f);
    EXPECT_FLOAT_EQ(drive.core.outputGain.target, 1.0f);
    EXPECT_EQ(parameterOf(drive.gain).getCurrentValueText(16), "1.0x");

    struct Case
    {
        float value, factor;
    };
    // 4 v^2 up to the middle, then 1 + 30 (v - 0.5).
    for (const auto& c : {Case{0.0f, 0.0f}, Case{0.25f, 0.25f}, Case{0.4f, 0.64f}, Case{0.5f, 1.0f},
                          Case{0.75f, 8.5f}, Case{1.0f, 16.0f}})
    {
        parameterOf(drive.gain).setValue(c.value);
        drive.updateParameters();
        // For example 0.4 gives 4 * 0.16 = 0.64 and 0.75 gives 1 + 30 * 0.25 = 8.5. Both pieces
        // give 1 at the middle, so the gain does not jump there.
        EXPECT_FLOAT_EQ(drive.core.inputGain.target, c.factor) << c.value;
    }
    // Here factor is the expected threshold, while TRIM is compared with value itself.
    for (const auto& c : {Case{0.0f, 0.0f}, Case{0.5f, 0.25f}, Case{1.0f, 0.5f}})
    {
        parameterOf(drive.threshold).setValue(c.value);
        parameterOf(drive.trim).setValue(c.value);
        drive.updateParameters();
        EXPECT_FLOAT_EQ(drive.core.threshold.target, c.factor) << "half of THRESH " << c.value;
        EXPECT_FLOAT_EQ(drive.core.outputGain.target, c.value) << "TRIM as it stands";
    }
}

TEST_F(DriveEffects, OverdriveThresholdGlidesAndTrimSilences)
{
    OverdriveEffect drive(nullptr, nullptr);
    // Starts the glide from the settled default of 0.33. THRESH at 1 then moves the target to 0.5,
    // a distance of 0.17, and 99 % of the way is about 0.498.
    drive.reset();
    parameterOf(drive.threshold).setValue(1.0f);
    drive.updateParameters();
    // One step per mono sample: 99 % of the way after a third of a second, not long before.
    for (int i = 0; i < (int)(0.3333333 * rate) - 200; ++i)
        drive.processMonoSample(0.1f);
    EXPECT_LT(drive.core.threshold.current, 0.33f + 0.99f * 0.17f);
    for (int i = 0; i < 200; ++i)
        drive.processMonoSample(0.1f);
    EXPECT_NEAR(drive.core.threshold.current, 0.33f + 0.99f * 0.17f, 1e-3f);

    parameterOf(drive.trim).setValue(0.0f);
    drive.updateParameters();
    // Without this the output gain would still be gliding down from 1 and the first frame would
    // not be exactly zero.
    drive.reset();
    // Goes through processStereo because the check takes in the MIX stage as well: at 1 no dry
    // signal may leak through.
    const auto y = drive.processStereo({0.7f, -0.7f});
    EXPECT_EQ(y.left, 0.0f) << "no wet signal and MIX at 1";
    EXPECT_EQ(y.right, 0.0f);
}

TEST_F(DriveEffects, WavefoldGainReachesThirtyTwoAndModesPickTheCurves)
{
    WavefoldEffect fold(nullptr, nullptr);
    EXPECT_EQ(fold.curve.curveIndex, 2) << "sine by default";
    struct Case
    {
        float value, factor;
    };
    // 4 v^2 up to the middle, then 1 + 62 (v - 0.5).
    for (const auto& c : {Case{0.25f, 0.25f}, Case{0.5f, 1.0f}, Case{0.75f, 16.5f}, Case{1.0f, 32.0f}})
    {
        parameterOf(fold.gain).setValue(c.value);
        fold.updateParameters();
        // For example 0.75 gives 1 + 62 * 0.25 = 16.5.
        EXPECT_FLOAT_EQ(fold.inputGain.target, c.factor) << c.value;
    }

    auto& mode = *fold.mode->getParameter();
    // The default is mode 0, so every step in this order is a real change. It ends on mode 2,
    // curve 4, which the fold values and the out-of-range checks below depend on.
    for (int m : {1, 2, 0, 2})
    {
        mode.setScaledValue((float)m, true);
        fold.updateParameters();
        EXPECT_EQ(fold.curve.curveIndex, 2 + m) << "at once, mode " << m;
    }
    // The triangle fold of Harsh Fold.
    struct Fold
    {
        float x, y;
    };
    // Inside -1 to 1 the curve is the identity; above 1 it turns back as 2 - x, so 1.5 gives 0.5
    // and 3 gives -1. Negative inputs mirror this.
    for (const auto& f : {Fold{0.3f, 0.3f}, Fold{1.5f, 0.5f}, Fold{-1.5f, -0.5f}, Fold{3.0f, -1.0f}})
        EXPECT_NEAR(fold.curve.curveFunction(f.x), f.y, 1e-6f) << f.x;

    // Adding 2 blindly would pick curve 5 for mode 3 and curve 1 for mode -1. Such a mode is
    // ignored and the last valid curve stays.
    for (float bad : {3.0f, -1.0f, 1.0e9f})
    {
        mode.setScaledValue(bad, false);
        fold.updateParameters();
        EXPECT_EQ(fold.curve.curveIndex, 4) << "a mode outside 0..2 keeps the curve: " << bad;
    }
}

TEST_F(DriveEffects, WavefoldBiasIsBlockedAndMonoFollowsStereo)
{
    WavefoldEffect fold(nullptr, nullptr);
    parameterOf(fold.bias).setValue(1.0f);
    fold.updateParameters();
    EXPECT_FLOAT_EQ(fold.biasSmoother.target, 1.0f);
    StereoFrame y{};
    // With silent input the bias is all that reaches the sine curve, giving a constant of about
    // 0.84. One second lets the blocker remove it, and only the last frame is checked.
    for (int i = 0; i < (int)rate; ++i)
        y = fold.processStereoFrame({0.0f, 0.0f});
    EXPECT_LT(std::abs(y.left), 1e-3f) << "the blocker takes the offset's sin(1) away";
    EXPECT_EQ(y.left, y.right);

    // Two instances are needed because processing carries state from sample to sample; running
    // both paths on one would advance it twice per step.
    WavefoldEffect a(nullptr, nullptr), b(nullptr, nullptr);
    for (auto* e : {&a, &b})
    {
        parameterOf(e->gain).setValue(0.8f);
        parameterOf(e->bias).setValue(0.6f);
        e->updateParameters();
        e->reset();
    }
    for (int i = 0; i < 500; ++i)
    {
        const float x = 0.9f * std::sin(0.01f * (float)i);
        EXPECT_FLOAT_EQ(a.processMonoSample(x), b.processStereoFrame({x, x}).left) << i;
    }
}

TEST_F(DriveEffects, BitcrushModesInTheirOrderWithTheirTooltips)
{
    BitcrushEffect crush(nullptr, nullptr);
    // The position in this list is the mode number handed to the crusher, so reordering the items
    // would change which algorithm each one selects.
    const char* items[] = {"Bitcrush", "Bit AND", "Bit XOR", "Bent", "CRISPR", "Dust"};
    const char* tooltipStarts[] = {
        "Bitcrush: Traditional bitcrushing.",
        "Bit AND: The input is converted to a 32-bit integer representation.",
        "Bit XOR: The input is converted to a 32-bit integer representation.",
        "Bent: This algorithm simulates various failures and interactions on a circuit bent instrument.",
        "CRISPR: This is a light algorithm that focuses on crushing mostly inaudible bits.",
        "Dust: This is a different type of AND algorithm.",
    };
    auto& mode = *crush.mode->getParameter();
    // Asserted rather than expected, because the loop below indexes items and buttons up to 5.
    ASSERT_EQ(mode.getNumItems(), 6);
    ASSERT_EQ(crush.mode->buttons.size(), 6);
    EXPECT_EQ(crush.mode->getColumns(), 2);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(mode.getItemText(i), items[i]);
        EXPECT_TRUE(crush.mode->buttons[i]->getTooltip().startsWith(tooltipStarts[i])) << i;
        mode.setScaledValue((float)i, true);
        crush.updateParameters();
        EXPECT_EQ(crush.crusher.mode, i);
    }
    EXPECT_TRUE(crush.mode->buttons[1]->getTooltip().contains("AND of the two numbers"));
    EXPECT_TRUE(crush.mode->buttons[2]->getTooltip().contains("XOR of the two numbers"));
}

TEST_F(DriveEffects, ANewBitcrushIsCrushedFromItsFirstSample)
{
    BitcrushEffect crush(nullptr, nullptr);
    EXPECT_FLOAT_EQ(crush.crusher.amount, 1.0f);
    EXPECT_EQ(crush.crusher.crossfade.getPosition(), 1.0f) << "switched in by the constructor";
    const float x = 0.1234567f;
    // At full amount the steps are 1 / 32768: x * 32768 is about 4045.4, which rounds to 4045.
    // Neither updateParameters nor reset has been called.
    EXPECT_FLOAT_EQ(crush.processStereoFrame({x, -x}).left, std::round(x * 32768.0f) / 32768.0f);

    // 0.2 gives three bits, steps of 1/8, from the next sample on; the same value again changes nothing.
    parameterOf(crush.bits).setValue(0.2f);
    crush.updateParameters();
    // 0.3 * 8 = 2.4 rounds to 2, and 2 / 8 is 0.25.
    EXPECT_FLOAT_EQ(crush.processStereoFrame({0.3f, 0.3f}).left, 0.25f);
    // Gives a crossfade begun by the change time to end, so one still ramping after the next
    // update could only come from setting the same value again.
    for (int i = 0; i < 1000; ++i)
        crush.processStereoFrame({0.3f, 0.3f});
    crush.updateParameters();
    EXPECT_FALSE(crush.crusher.crossfade.isRamping());

    const auto loud = crush.processStereoFrame({1.7f, -3.0f});
    EXPECT_EQ(loud.left, 1.0f) << "the crusher holds its output to full scale";
    EXPECT_EQ(loud.right, -1.0f);
    EXPECT_EQ(crush.processMonoSample(2.5f), 1.0f);
}

TEST_F(DriveEffects, BitcrushRateHoldsAndNeverDropsBelowOnePercent)
{
    struct Case
    {
        float value;
        int hold;
    };
    // The hold length is 1 / rate: 0.25 holds for 4 samples. 0 and 0.005 are both raised to 0.01,
    // hence 100; a rate of 0 would have no finite hold.
    for (const auto& c : {Case{0.0f, 100}, Case{0.005f, 100}, Case{0.5f, 2}, Case{0.25f, 4}})
    {
        BitcrushEffect crush(nullptr, nullptr);
        parameterOf(crush.sampleRate).setValue(c.value);
        crush.updateParameters();
        // Puts the new rate in force from the first sample, so the count below sees no glide.
        crush.reset();
        EXPECT_FLOAT_EQ(crush.reducer.rateSmoother.target, std::max(0.01f, c.value));
        // A rising ramp: each held value lasts `hold` samples.
        int changes = 0;
        // Lies outside the ramp, so the first output counts as a change.
        float last = -1.0f;
        // Long enough for 20 holds whatever the rate. Neighbouring held values then differ by
        // about 1 / 20, far more than the default bit step, so the crusher cannot merge them.
        const int n = 20 * c.hold;
        for (int i = 0; i < n; ++i)
        {
            const float y = crush.processStereoFrame({(float)i / (float)n, 0.0f}).left;
            if (y != last)
                ++changes;
            last = y;
        }
        // One either way is allowed, since a hold may begin or end a sample off the ideal grid.
        EXPECT_NEAR(changes, 20, 1) << c.value;
    }
}
