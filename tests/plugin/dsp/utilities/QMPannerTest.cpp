/*
 * Checks the panner's left and right gains and its output for laws 0, 1 and 2, its power across
 * the pan range and its response to a moving pan. Pan is a smoothed value, so the tests jump it to
 * a position when they need exact gains and set a target when they need a glide. A frame of ones
 * goes through, so the output shows the gain together with whatever scaling the law adds.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/utilities/QMPanner.h"

#include <gtest/gtest.h>

namespace
{

TEST(QMPanner, LawGains)
{
    struct Case
    {
        int law;
        float pan, left, right, outLeft, outRight;
    };
    // Laws 0 and 1 share their gains, but law 1 also scales the output by the square root of 2:
    // centre gives 0.7071 x 1.4142 = 1. Law 2 lowers just the side panned away from, so 0.25 gives
    // left 1 - 0.25 = 0.75 and right 1.
    const Case cases[] = {
        {0, 0.0f, 0.70710677f, 0.70710677f, 0.70710677f, 0.70710677f},
        {0, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f},
        {0, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f},
        {1, 0.0f, 0.70710677f, 0.70710677f, 1.0f, 1.0f},
        {1, -1.0f, 1.0f, 0.0f, 1.4142135f, 0.0f},
        {2, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {2, 0.25f, 0.75f, 1.0f, 0.75f, 1.0f},
        {2, -0.5f, 1.0f, 0.5f, 1.0f, 0.5f},
    };
    for (const auto& c : cases)
    {
        ScopedMasterRate master(44100.0);
        QMPanner p;
        p.setPanLaw(c.law);
        p.pan.jumpTo(c.pan);
        const auto out = p.process({1.0f, 1.0f});
        EXPECT_NEAR(p.leftGain, c.left, 1.0e-6f) << c.law << " at " << c.pan;
        EXPECT_NEAR(p.rightGain, c.right, 1.0e-6f) << c.law << " at " << c.pan;
        EXPECT_NEAR(out.left, c.outLeft, 1.0e-6f) << c.law << " at " << c.pan;
        EXPECT_NEAR(out.right, c.outRight, 1.0e-6f) << c.law << " at " << c.pan;
        EXPECT_EQ(p.lastPan, c.pan);
    }
}

TEST(QMPanner, ConstantPowerStaysNearUnitPower)
{
    ScopedMasterRate master(44100.0);
    QMPanner p;
    for (float pan = -1.0f; pan <= 1.0f; pan += 0.05f)
    {
        p.pan.jumpTo(pan);
        p.process({1.0f, 1.0f});
        EXPECT_NEAR(p.leftGain * p.leftGain + p.rightGain * p.rightGain, 1.0f, 0.025f) << pan;
    }
}

TEST(QMPanner, UnknownLawKeepsThePreviousOneAndPanGlides)
{
    ScopedMasterRate master(48000.0);
    QMPanner p;
    p.setPanLaw(2);
    p.setPanLaw(3);
    p.setPanLaw(-1);
    EXPECT_EQ(p.getPanLaw(), 2);
    p.pan.jumpTo(0.25f);
    EXPECT_EQ(p.process({1.0f, 1.0f}), (StereoFrame{0.75f, 1.0f}));

    // Law 2 at pan 1 would bring left to 0, so a value strictly between 0 and 0.75 shows that one
    // frame moves the pan part of the way.
    p.pan.setTarget(1.0f);
    const auto moving = p.process({1.0f, 1.0f});
    EXPECT_GT(moving.left, 0.0f);
    EXPECT_LT(moving.left, 0.75f);
}

} // namespace
