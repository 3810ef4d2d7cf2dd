/*
 * Tests a rotary speaker through its two rotors, the limits of its depth and the envelopes of its
 * outputs. setSpeed gives both rotors a target which they approach at different rates, and only
 * processing moves them, so silence is run to let time pass. At depth 0 the effect must act as a
 * fixed filter, while full depth swings the level of each channel.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/modeffects/QMRotarySpeaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

constexpr double rate = 44100.0;

TEST(QMRotarySpeaker, TheHighRotorTurnsOnePercentFasterAndFollowsSooner)
{
    gam::Domain d(rate);
    auto rotary = std::make_unique<QMRotarySpeaker>();
    rotary->setDomain(d);
    rotary->setSpeed(1.0f);
    // Comes after the first speed so that the rotors stand at 1 Hz when the move to 7 Hz begins.
    rotary->reset();
    rotary->setSpeed(7.0f);
    // 0.1 s is 4410 samples, plus 200 to spare. One percent of the high rotor's way from 1.01 to
    // 7.07 Hz is 0.06, inside the 0.07 allowed.
    for (int n = 0; n < int(0.1 * rate) + 200; ++n)
        rotary->processMono(0.0f);
    // The high rotor has covered 99 % of its way in 0.1 s, the low one about 60 %.
    EXPECT_NEAR(rotary->highRotor.current, 7.07f, 0.07f);
    const float lowShare = (rotary->lowRotor.current - 1.0f) / 6.0f;
    EXPECT_GT(lowShare, 0.5f);
    EXPECT_LT(lowShare, 0.7f);

    for (int n = 0; n < 2 * int(rate); ++n)
        rotary->processStereo({});
    // A slow float smoother settles within about a thousandth of a hertz.
    EXPECT_NEAR(rotary->lowRotor.current, 7.0f, 2e-3f);
    EXPECT_NEAR(rotary->highRotor.current / rotary->lowRotor.current, 1.01f, 3e-4f);
    EXPECT_NEAR(rotary->highRotorOscillator.freq(), 7.07f, 2e-3f);
}

TEST(QMRotarySpeaker, DepthIsHeldInsideZeroToOne)
{
    QMRotarySpeaker rotary;
    rotary.setDepth(2.0f);
    // The clamp acts on the smoother's target, so it can be checked without a domain or any
    // processing.
    EXPECT_EQ(rotary.depth.target, 1.0f);
    rotary.setDepth(-1.0f);
    EXPECT_EQ(rotary.depth.target, 0.0f);
    rotary.setDepth(0.25f);
    EXPECT_EQ(rotary.depth.target, 0.25f);
}

TEST(QMRotarySpeaker, DepthZeroIsATimeInvariantFilterWithoutAmplitudeModulation)
{
    gam::Domain d(rate);
    auto rotary = std::make_unique<QMRotarySpeaker>();
    rotary->setDomain(d);
    rotary->setDepth(0.0f);
    rotary->reset();
    // Equal channels stay equal, and an impulse rings the same whenever it comes.
    float first[200], later[200];
    for (int n = 0; n < 30000; ++n)
    {
        // The second impulse arrives with the rotors at another point of their turn, so any
        // modulation left at depth 0 would make the two responses differ.
        const float x = (n == 0 || n == 20000) ? 1.0f : 0.0f;
        const StereoFrame y = rotary->processStereo({x, x});
        ASSERT_EQ(y.left, y.right) << n;
        if (n < 200)
            first[n] = y.left;
        else if (n >= 20000 && n < 20200)
            later[n - 20000] = y.left;
    }
    for (int n = 0; n < 200; ++n)
        EXPECT_NEAR(first[n], later[n], 1e-6f) << n;
}

TEST(QMRotarySpeaker, FullDepthSwingsTheTwoOutputsInOppositeDirections)
{
    gam::Domain d(rate);
    auto rotary = std::make_unique<QMRotarySpeaker>();
    rotary->setDomain(d);
    rotary->setDepth(1.0f);
    rotary->setSpeed(2.0f);
    rotary->reset();
    // A steady tone well inside the low band: the amplitude factors (1 +- g / 2) show in the envelopes.
    float loL = 10.0f, hiL = 0.0f, loR = 10.0f, hiR = 0.0f;
    // A block of 441 samples holds exactly one cycle of the 100 Hz tone, so its peak is the
    // envelope at that moment. 200 blocks last 2 s, about four turns at 2 Hz.
    for (int block = 0; block < 200; ++block)
    {
        float peakL = 0.0f, peakR = 0.0f;
        for (int n = 0; n < 441; ++n)
        {
            const float x = std::sin(2.0f * float(M_PI) * 100.0f * float(block * 441 + n) / float(rate));
            const StereoFrame y = rotary->processStereo({x, x});
            peakL = std::max(peakL, std::fabs(y.left));
            peakR = std::max(peakR, std::fabs(y.right));
        }
        // The first 0.2 s is left out while filters and smoothers settle.
        if (block < 20)
            continue;
        loL = std::min(loL, peakL), hiL = std::max(hiL, peakL);
        loR = std::min(loR, peakR), hiR = std::max(hiR, peakR);
    }
    // Half the band sum, times 0.5 .. 1.5.
    EXPECT_NEAR(loL, 0.25f, 0.03f);
    EXPECT_NEAR(hiL, 0.75f, 0.03f);
    EXPECT_NEAR(loR, 0.25f, 0.03f);
    EXPECT_NEAR(hiR, 0.75f, 0.03f);
}

} // namespace
