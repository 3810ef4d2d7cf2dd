/*
 * Drives a switchable DC blocker and its unswitched sibling sample by sample and checks how they
 * settle, fade out and go silent. The blockers hold state between calls, so each test builds its
 * own filters, gives them a rate first and then depends on the number of samples fed. Outputs show
 * the audible result, while coefficients and states read from the blockers show which channel
 * moved.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/filters/QMDCFilter.h"
#include "dsp/filters/QMDCFilterUnswitched.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(QMDCFilter, ConstantInputDecaysWithThe35HzTimeConstant)
{
    for (double rate : testRates)
    {
        gam::Domain d(rate);
        QMDCFilter f;
        f.setDomain(d);
        const double c = std::exp(-3.141592653589793 * 35.0 / rate);
        EXPECT_FLOAT_EQ(f.blockerLeft.coef(), static_cast<float>(c));

        // The first sample passes a step unchanged and each later one shrinks it by c. At 44100 Hz
        // c is about 0.99751 and tau is 401, so after tau more calls c^401, about 0.368 or 1/e,
        // remains.
        const int tau = static_cast<int>(std::lround(rate / (3.141592653589793 * 35.0)));
        float out = 0.0f;
        EXPECT_EQ(f.processMono(1.0f), 1.0f);
        for (int n = 1; n <= tau; ++n)
            out = f.processMono(1.0f);
        EXPECT_NEAR(out, std::exp(-1.0), 2.0e-3) << rate;
        for (int n = 0; n < 10 * tau; ++n)
            out = f.processMono(1.0f);
        EXPECT_LT(std::fabs(out), 1.0e-4f);
    }
}

TEST(QMDCFilter, BypassBlendsBackToTheInputOverTenMilliseconds)
{
    for (double rate : testRates)
    {
        gam::Domain d(rate);
        QMDCFilter f;
        f.setDomain(d);
        for (int n = 0; n < 20 * static_cast<int>(rate / 1000.0); ++n)
            f.processStereo({0.5f, 0.5f}); // filtered output near 0 by now
        f.bypass.switchTo(0.0f);
        const int ramp = static_cast<int>(0.01 * rate);
        float previous = f.processStereo({0.5f, 0.5f}).left;
        for (int n = 1; n < ramp - 1; ++n)
        {
            const float v = f.processStereo({0.5f, 0.5f}).left;
            ASSERT_GT(v, previous) << n;
            previous = v;
        }
        // One frame before the loop, ramp - 2 in it and these three make ramp + 2, so the fade has
        // ended before exact equality is required.
        for (int n = 0; n < 3; ++n)
            f.processStereo({0.5f, 0.5f});
        EXPECT_EQ(f.processStereo({0.5f, -0.25f}), (StereoFrame{0.5f, -0.25f}));
        EXPECT_EQ(f.processMono(0.125f), 0.125f);
    }
}

TEST(QMDCFilter, MonoAdvancesOnlyTheLeftBlocker)
{
    ScopedMasterRate master(44100.0);
    QMDCFilter f;
    f.processMono(1.0f);
    EXPECT_EQ(f.blockerLeft.state(), 1.0f);
    EXPECT_EQ(f.blockerRight.state(), 0.0f);
    f.clear();
    EXPECT_EQ(f.blockerLeft.state(), 0.0f);
}

TEST(QMDCFilter, UnswitchedIgnoresBypassAndRecordsTheFilteredFrame)
{
    gam::Domain d(48000.0);
    QMDCFilterUnswitched f;
    QMDCFilter reference;
    f.setDomain(d);
    reference.setDomain(d);
    // The reference keeps its bypass untouched, so the frames can match only if the unswitched
    // filter disregards this setting.
    f.bypass.switchTo(0.0f);
    f.bypass.reset();
    for (int n = 0; n < 100; ++n)
    {
        const StereoFrame in{std::sin(n * 0.1f) + 0.5f, 0.25f};
        const auto out = f.processStereo(in);
        EXPECT_EQ(out, reference.processStereo(in));
        EXPECT_EQ(out, f.lastFiltered);
    }
}

TEST(QMDCFilter, SilenceAfterLoudInputLeavesNoSubnormals)
{
    for (double rate : testRates)
    {
        gam::Domain d(rate);
        QMDCFilter switched;
        QMDCFilterUnswitched always;
        switched.setDomain(d);
        always.setDomain(d);
        for (int n = 0; n < 4800; ++n)
        {
            const float x = (n % 2 ? 1.0e4f : -3.0e3f) + 500.0f;
            switched.processStereo({x, -x});
            always.processMono(x);
        }
        // A 35 Hz decay left to itself would fall from 1e4 into the subnormal range after about 97
        // time constants, under a second, so 20 s goes far beyond it.
        for (int n = 0; n < static_cast<int>(rate) * 20; ++n)
        {
            const auto a = switched.processStereo({});
            const float b = always.processMono(0.0f);
            ASSERT_TRUE(isCleanSample(a.left) && isCleanSample(a.right) && isCleanSample(b)) << n;
            ASSERT_TRUE(isCleanSample(switched.blockerLeft.state()) &&
                        isCleanSample(always.blockerLeft.state()));
        }
        EXPECT_EQ(switched.blockerLeft.state(), 0.0f);
    }
}

} // namespace
