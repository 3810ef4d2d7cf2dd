/*
 * Checks a bitcrusher that offers six ways of degrading a sample, chosen by its mode and
 * controlled by one amount. setBits turns the amount into the values that the modes use,
 * processSample applies the bare curve, and the mono and stereo calls add a crossfade and a limit
 * to full scale. The tests compare known inputs and outputs, then a property of the crispr mode,
 * then the derived values and the crossfade's reaction to a changed amount.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/shapers/QMMultimodeBitcrusher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <set>

namespace
{

TEST(QMMultimodeBitcrusher, SixModesAtKnownInputs)
{
    struct Case
    {
        int mode;
        float amount, x, expected;
    };
    // Some rows traced: in mode 0, amount 0.2 gives a step of 0.5^3 = 0.125, and 0.3 / 0.125 = 2.4
    // rounds to 2 steps, 0.25. In mode 4, amount 0.05 keeps int(1.15) = 1 mantissa bit, so 0.8 =
    // 1.6 * 0.5 becomes 1.5 * 0.5 = 0.75. In mode 5, 0.3 is 0x3E99999A and the mask for 0.5 is
    // 0x3F000000, which leaves 0x3E000000 = 0.125; the sign survives although the mask has no sign
    // bit.
    const Case cases[] = {
        // 0 Bitcrush: steps of 0.5^(15 amount), rounded half up
        {0, 1.0f, 0.1234567f, std::round(0.1234567f * 32768.0f) / 32768.0f},
        {0, 0.0f, 0.4f, 0.0f},
        {0, 0.0f, 0.6f, 1.0f},
        {0, 0.0f, -0.6f, -1.0f},
        {0, 0.2f, 0.3f, 0.25f},
        {9, 0.2f, 0.3f, 0.25f}, // modes outside 0..5 crush
        {-1, 0.0f, 0.6f, 1.0f},
        // 1 Bit AND
        {1, 1.0f, 0.5f, 0.49996185302734375f},
        {1, 0.25f, 0.5f, 1.0f}, // negated at or below amount 0.5
        {1, 0.75f, -0.3f, -0.7333930134773254f},
        {1, 0.5f, 0.8f, -1.0f},
        {1, 0.9f, 0.00005f, 0.0f},
        // 2 Bit XOR
        {2, 0.0f, 0.0f, 1.0f},
        {2, 0.0f, 0.5f, 6.103515625e-05f},
        {2, 1.0f, -0.5f, -0.49999237060546875f},
        {2, 0.5f, 0.25f, 0.6666598916053772f},
        // 3 Bent
        {3, 0.0f, 0.5f, 0.249969482421875f},
        {3, 0.5f, -0.5f, -0.125030517578125f},
        {3, 0.9f, 0.3f, 0.341644287109375f},
        {3, 0.2f, 0.00005f, 0.0f},
        {3, 1.0f, 0.7f, 0.7f}, // passes above 0.999
        // 4 CRISPR: sign, exponent and the top int(23 amount) mantissa bits
        {4, 0.0f, 0.75f, 0.5f},
        {4, 0.0f, -3.1f, -2.0f},
        {4, 1.0f, 0.123f, 0.123f},
        {4, 0.05f, 0.8f, 0.75f}, // one mantissa bit kept
        // 5 Dust: the input's bits masked by the amount's
        {5, 0.5f, 0.75f, 0.5f},
        {5, 0.5f, -0.75f, -0.5f},
        {5, 0.5f, 0.3f, 0.125f},
        {5, 0.75f, 3.0f, 0.0f}, // would be a subnormal; flushed
        {5, 1.0f, 1.5f, 1.5f},  // passes above 0.999
    };
    for (const Case& c : cases)
    {
        QMMultimodeBitcrusher crusher;
        crusher.mode = c.mode;
        crusher.setBits(c.amount);
        EXPECT_FLOAT_EQ(crusher.processSample(c.x), c.expected)
            << "mode " << c.mode << " amount " << c.amount << " x " << c.x;
        const StereoFrame out = crusher.processStereo({c.x, c.x});
        // processSample itself may exceed full scale: mode 4 turns -3.1 into -2, which the frame
        // calls limit to -1.
        EXPECT_EQ(out.left, std::clamp(crusher.processSample(c.x), -1.0f, 1.0f)) << "held to full scale";
        EXPECT_EQ(crusher.processMono(c.x), out.left);
        EXPECT_EQ(out.right, out.left);
    }
}

TEST(QMMultimodeBitcrusher, CrisprAtZeroLeavesOnlyPowersOfTwo)
{
    QMMultimodeBitcrusher crusher;
    crusher.mode = QMMultimodeBitcrusher::crispr;
    crusher.setBits(0.0f);
    std::set<float> values;
    for (int i = -1000; i <= 1000; ++i)
    {
        const float y = crusher.processSample(float(i) / 1000.0f);
        // Zero is skipped because frexp returns 0 for it, not a fraction from 0.5 up to 1.
        if (y != 0.0f)
        {
            int e = 0;
            // frexp splits y into a fraction and a power of two, and the fraction is exactly 0.5
            // just when |y| is a power of two.
            EXPECT_EQ(std::fabs(std::frexp(y, &e)), 0.5f) << y;
        }
    }
}

TEST(QMMultimodeBitcrusher, SetBitsDerivesEveryValueAndSwitchesTheCrossfade)
{
    struct Case
    {
        float amount, stored, step;
    };
    // The long product is 0.5^7 * sqrt(0.5) = 0.5^7.5, the step for a depth of 15 * 0.5.
    const Case cases[] = {{0.5f, 0.5f, 0.5f * 0.5f * 0.5f * std::sqrt(0.5f) * 0.5f * 0.5f * 0.5f * 0.5f},
                          {1.0f, 1.0f, 1.0f / 32768.0f},
                          {-2.0f, 0.0f, 1.0f}, // held to 0..1, so no mask reaches 0
                          {7.0f, 1.0f, 1.0f / 32768.0f}};
    for (const Case& c : cases)
    {
        QMMultimodeBitcrusher crusher;
        crusher.crossfade.reset();
        crusher.setBits(c.amount);
        EXPECT_EQ(crusher.amount, c.stored);
        EXPECT_FLOAT_EQ(crusher.bitDepth, 15.0f * c.stored);
        EXPECT_FLOAT_EQ(crusher.quantStep, c.step);
        // The mask is the bit pattern of the amount as a float, floored at 0.001 because the
        // pattern of 0.0f has no bits set and would mask everything away.
        EXPECT_EQ(crusher.dustMask, std::bit_cast<std::uint32_t>(std::max(c.stored, 0.001f)));
        // The mode changes without another setBits call, so one call must have prepared the values
        // for every mode.
        for (int mode = 0; mode < 6; ++mode)
        {
            crusher.mode = mode;
            for (float x : {-1.0f, -0.3f, 0.0f, 0.7f, 1.0f})
                EXPECT_TRUE(std::isfinite(crusher.processSample(x))) << mode << " " << c.amount;
        }
    }

    // A changed amount switches the crossfade to the crushed side; an unchanged one does nothing.
    QMMultimodeBitcrusher crusher;
    crusher.setBits(0.3f);
    // reset completes the switch at once, so mix(0, 1) then reads the weight of the crushed side
    // directly.
    crusher.crossfade.reset();
    EXPECT_EQ(crusher.crossfade.mix(0.0f, 1.0f), 1.0f);
    crusher.crossfade.switchTo(0.0f);
    crusher.crossfade.reset();
    // Repeats the stored amount after the crossfade was moved to the dry side by hand; a switch
    // here would make the mix below return 1.
    crusher.setBits(0.3f);
    EXPECT_EQ(crusher.crossfade.mix(0.0f, 1.0f), 0.0f);
}

} // namespace
