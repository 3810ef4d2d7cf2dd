/*
 * Checks two crossfaders: one that ramps linearly between its inputs after a switch, and one whose
 * position is smoothed. The inputs are constants, often 0 and 1, so the output shows the position
 * directly. The direction differs: position 1 gives the second input in the switched fader but the
 * first in the interpolated one. Calling reset() ends a movement at its target in both.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/utilities/QMInterpolatedCrossfader.h"
#include "dsp/utilities/QMSwitchedCrossfader.h"

#include <gtest/gtest.h>

namespace
{

TEST(QMSwitchedCrossfader, SwitchRampsLinearlyAndHoldsTheSecondInput)
{
    for (double rate : testRates)
    {
        gam::Domain d(rate);
        QMSwitchedCrossfader x(0.01f);
        x.setDomain(d);
        x.reset(); // a fresh fader rests at 0
        x.switchTo(1.0f);

        const float a = 0.3f, b = -0.7f;
        const double step = 100.0 / rate;
        // The position is used before it advances, so the first sample after the switch is still
        // the pure first input.
        EXPECT_EQ(x.mix(a, b), a);
        int n = 1;
        float previous = a;
        for (;; ++n)
        {
            const float v = x.mix(a, b);
            // Equality is exact: at the end of the ramp the fader must return the second input
            // itself, not a value close to it.
            if (v == b)
                break;
            ASSERT_NEAR(v - previous, (b - a) * step, 1.0e-5) << n;
            previous = v;
            ASSERT_LT(n, 100000);
        }
        EXPECT_NEAR(n, 0.01 * rate, 1.0) << rate; // b from the sample where the phase reaches 1
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(x.mix(a, b), b);
    }
}

TEST(QMSwitchedCrossfader, RepeatedTargetKeepsTheRampAndNewOneContinuesFromThePosition)
{
    gam::Domain d(44100.0);
    QMSwitchedCrossfader x(0.01f);
    x.setDomain(d);
    x.reset();
    x.switchTo(1.0f);
    for (int i = 0; i < 200; ++i)
        x.mix(0.0f, 1.0f);
    // About 200/441, as the 0.01 s ramp has 441 samples at this rate.
    const float at = x.getPosition();
    x.switchTo(1.0f);
    EXPECT_EQ(x.getPosition(), at);
    EXPECT_EQ(x.ramp.phase() > 0.0f, true);

    x.switchTo(0.0f); // back down from where the ramp stood
    const float first = x.mix(0.0f, 1.0f);
    // With inputs 0 and 1 the output equals the position, so this shows that the new ramp starts
    // where the old one stood.
    EXPECT_FLOAT_EQ(first, at);
    EXPECT_LT(x.mix(0.0f, 1.0f), first);
}

TEST(QMSwitchedCrossfader, FreshFaderRampsFromOneToZeroUnlessSwitchedOnOrReset)
{
    gam::Domain d(48000.0);
    {
        QMSwitchedCrossfader x(0.01f);
        x.setDomain(d);
        EXPECT_EQ(x.mix(0.0f, 1.0f), 1.0f);
        EXPECT_LT(x.mix(0.0f, 1.0f), 1.0f);
    }
    {
        QMSwitchedCrossfader x(0.01f);
        x.setDomain(d);
        // A fresh fader already stands at 1, so switching to 1 leaves nothing to ramp.
        x.switchTo(1.0f);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(x.mix(0.25f, 0.5f), 0.5f);
    }
    {
        QMSwitchedCrossfader x(0.01f);
        x.reset();
        EXPECT_EQ(x.mix(0.25f, 0.5f), 0.25f);
    }
}

TEST(QMSwitchedCrossfader, ResetFinishesTheRampAndStereoSharesOnePosition)
{
    gam::Domain d(44100.0);
    QMSwitchedCrossfader x(0.2f);
    x.setDomain(d);
    x.reset();
    x.switchTo(1.0f);
    for (int i = 0; i < 100; ++i)
        x.mix(0.0f, 1.0f);
    const auto f = x.mixStereo({0.0f, 1.0f}, {1.0f, 0.0f});
    // The channels carry opposite inputs, giving the position on the left and one minus it on the
    // right. The sum is 1 only if both use the same position.
    EXPECT_FLOAT_EQ(f.left + f.right, 1.0f);
    EXPECT_GT(f.left, 0.0f);
    x.reset();
    EXPECT_FALSE(x.isRamping());
    const auto g = x.mixStereo({0.1f, 0.2f}, {0.3f, 0.4f});
    EXPECT_EQ(g, (StereoFrame{0.3f, 0.4f}));
}

TEST(QMInterpolatedCrossfader, PositionOneSelectsTheFirstInputs)
{
    ScopedMasterRate master(44100.0);
    QMInterpolatedCrossfader x;
    // The arguments are the two left inputs, then the two right ones. The initial position 0 picks
    // 2 and 4.
    EXPECT_EQ(x.mixStereo(1.0f, 2.0f, 3.0f, 4.0f), (StereoFrame{2.0f, 4.0f}));
    x.position.setTarget(1.0f);
    const auto moving = x.mixStereo(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_GT(moving.left, 1.0f);
    EXPECT_LT(moving.left, 2.0f);
    x.reset();
    EXPECT_EQ(x.mixStereo(1.0f, 2.0f, 3.0f, 4.0f), (StereoFrame{1.0f, 3.0f}));
    EXPECT_EQ(x.lastOutput, (StereoFrame{1.0f, 3.0f}));
}

} // namespace
