/*
 * Checks two-input sample operators against fixed numbers, along with the float-to-integer code
 * conversions and a one-input waveshaper whose curve is set by an amount. The operators are called
 * as plain functions, so each test stands alone and only the first reads the table of expected
 * values. Exact comparisons are used where a result must be a precise value, and tolerances or
 * bounds where only the shape of a curve matters.
 */
#include "synth/CombiningOperators.h"
#include "synth/SampleCodes.h"
#include "synth/VeskShaper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

struct BitCase
{
    // The two inputs; the fields below are the results expected for this pair, in the order the
    // test calls the operators.
    float a, b;
    float bitSelect, compare, interleave, notOr, diode;
};

// Golden values worked out from the integer codes by hand-checked reference arithmetic.
const BitCase bitCases[] = {
    {0.3f, -0.7f, -0.33750003576278687f, 0.30000001192092896f, -0.40441176295280457f, -0.28333333134651184f,
     0.8468454480171204f},
    {-0.5f, 0.25f, 0.0f, 0.5f, 0.0625f, 0.625f, -0.14757440984249115f},
    {0.9f, 0.9f, -0.13750004768371582f, -0.8999999761581421f, 0.9926470518112183f, -0.016666710376739502f,
     0.0f},
    {0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.5f, 0.0f},
    {-0.999f, 0.123f, 0.014206957072019577f, 0.9990000128746033f, 0.005204991437494755f, 0.999000072479248f,
     -0.41674911975860596f},
};

TEST(CombiningOperators, BitwiseOperatorsAndDiodeRingMatchTheirGoldenValues)
{
    for (const auto& c : bitCases)
    {
        // A failed EXPECT doesn't stop the loop, so the trace ties each failure to its input pair.
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        EXPECT_FLOAT_EQ(combine::bitSelectMix(c.a, c.b), c.bitSelect);
        EXPECT_FLOAT_EQ(combine::compareInvert(c.a, c.b), c.compare);
        EXPECT_FLOAT_EQ(combine::interleaveBits(c.a, c.b), c.interleave);
        EXPECT_FLOAT_EQ(combine::notOrShift(c.a, c.b), c.notOr);
        EXPECT_FLOAT_EQ(combine::diodeRing(c.a, c.b), c.diode);
    }
}

TEST(CombiningOperators, CodesBehaveAsTheX86ConversionsOutOfRange)
{
    // The scale is 2^31, so 0.5 gives 2^30. Only -1 truly lands on INT32_MIN; 1 would need 2^31,
    // one past the largest int32, and like 5 and NaN it gives the value x86 returns for a failed
    // conversion.
    EXPECT_EQ(samplecode::signed31(1.0f), INT32_MIN);
    EXPECT_EQ(samplecode::signed31(-1.0f), INT32_MIN);
    EXPECT_EQ(samplecode::signed31(5.0f), INT32_MIN);
    EXPECT_EQ(samplecode::signed31(NAN), INT32_MIN);
    EXPECT_EQ(samplecode::signed31(0.5f), 1 << 30);
    // Both results fit (v + 1) * 2147483647, so 1 ends one below the largest code. The way back
    // puts 0 at 0x80000000, one above the code that 0 gives here.
    EXPECT_EQ(samplecode::unsigned32(0.0f), 2147483647u);
    EXPECT_EQ(samplecode::unsigned32(1.0f), 4294967294u);
    EXPECT_EQ(samplecode::unsigned32(NAN), 0u);
    EXPECT_EQ(samplecode::code16(0.0f), 32767u);
    EXPECT_FLOAT_EQ(samplecode::fromUnsigned32(0u), -1.0f);
    EXPECT_FLOAT_EQ(samplecode::fromUnsigned32(0x80000000u), 0.0f);
    // Inputs beyond the range give finite results.
    for (const float v : {1.0f, -1.0f, 3.0f, -7.5f})
    {
        EXPECT_TRUE(std::isfinite(combine::bitSelectMix(v, 0.5f)));
        EXPECT_TRUE(std::isfinite(combine::interleaveBits(v, -v)));
        EXPECT_TRUE(std::isfinite(combine::compareInvert(v, 0.1f)));
        EXPECT_TRUE(std::isfinite(combine::notOrShift(-v, v)));
    }
}

TEST(CombiningOperators, DiodeRingIsSilentInsideItsThresholdAndBoundedEverywhere)
{
    // The grid's corners lie outside the silent zone, so the condition drops them: 0.3 and 0.1
    // give sums of 0.5 and 0.1 and must be silent, while 0.667 and 0.333 reach 1.333 and are
    // skipped.
    for (float a = -0.667f; a <= 0.667f; a += 0.01f)
        for (float b = -0.333f; b <= 0.333f; b += 0.01f)
            if (std::fabs(a + 2 * b) <= 0.667f && std::fabs(a - 2 * b) <= 0.667f)
            {
                ASSERT_EQ(combine::diodeRing(a, b), 0.0f) << a << " " << b;
            }
    float loudest = 0.0f;
    for (float a = -3.0f; a <= 3.0f; a += 0.01f)
        for (float b = -3.0f; b <= 3.0f; b += 0.05f)
            loudest = std::max(loudest, std::fabs(combine::diodeRing(a, b)));
    // The upper bound alone would pass for a ring that is far too quiet; the lower one proves that
    // full scale is nearly reached.
    EXPECT_LE(loudest, 1.0f);
    EXPECT_GT(loudest, 0.99f);
    EXPECT_EQ(combine::diodeRing(3.0f, 0.0f), 0.0f); // y at the clamp: |z| = 4
}

TEST(CombiningOperators, ComparisonsAndRings)
{
    // Zero counts with the negatives: paired with 0.3 it gives 0.5 as differing signs do, with
    // -0.3 it gives -0.5 as equal signs do.
    EXPECT_EQ(combine::signXor(0.3f, 0.7f), -0.5f);
    EXPECT_EQ(combine::signXor(0.3f, 0.0f), 0.5f);
    EXPECT_EQ(combine::signXor(-0.3f, 0.0f), -0.5f);
    EXPECT_EQ(combine::digitalRing(1.0f, 1.0f), 2.0f);
    EXPECT_EQ(combine::maxOf(0.2f, -0.4f), 0.2f);
    EXPECT_EQ(combine::minOf(0.2f, -0.4f), -0.4f);
    EXPECT_EQ(combine::positiveOrBothNegative(0.5f, -0.25f), 0.5f);
    EXPECT_EQ(combine::positiveOrBothNegative(-0.5f, -0.25f), -0.25f);
    EXPECT_EQ(combine::positiveOrBothNegative(-0.5f, 0.25f), 0.0f);
    EXPECT_EQ(combine::positiveElseNegative(-0.5f, -0.25f), -0.25f);
    EXPECT_EQ(combine::positiveElseNegative(-0.5f, 0.25f), 0.0f);
    EXPECT_EQ(combine::positivePlusNegative(0.5f, -0.25f), 0.25f);
    EXPECT_EQ(combine::positivePlusNegative(-0.5f, 0.25f), 0.0f);
    // Fits (1 - a²)(1 - b²): 0.75 * 0.75 = 0.5625, and an input of 1 makes the product 0.
    EXPECT_FLOAT_EQ(combine::parabolicDifference(0.5f, -0.5f), 0.5625f);
    EXPECT_EQ(combine::parabolicDifference(1.0f, 0.3f), 0.0f);
}

TEST(VeskShaper, AmountShapesTheCurveAndKeepsTheEnds)
{
    VeskShaper gentle; // the owners' start: amount 0.5, slope 1, offset 1
    EXPECT_FLOAT_EQ(gentle.shape(0.5f), 2.0f * 0.5f / 1.5f);

    VeskShaper shaper;
    EXPECT_EQ(shaper.setAmount(0.0f), 1.0f);
    for (const float v : {-1.0f, -0.3f, 0.0f, 0.7f, 1.0f})
        EXPECT_FLOAT_EQ(shaper.shape(v), v);

    // The amount is held to ±0.99, and the returned value fits (1 - amount) / (1 + amount): 1 at
    // amount 0, about 0.005 here.
    EXPECT_NEAR(shaper.setAmount(1.0f), 0.01f / 1.99f, 1e-8f);
    EXPECT_FLOAT_EQ(shaper.amount, 0.99f);
    EXPECT_NEAR(shaper.shape(1.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(shaper.shape(-1.0f), -1.0f, 1e-5f);
    EXPECT_GT(shaper.shape(0.05f), 0.5f); // towards a hard clip
    // Tiny inputs must pass unchanged, although at this amount 0.05 is raised more than tenfold.
    EXPECT_EQ(shaper.shape(5e-6f), 5e-6f);

    shaper.setAmount(-1.0f);
    EXPECT_FLOAT_EQ(shaper.amount, -0.99f);
    EXPECT_NEAR(shaper.shape(1.0f), 1.0f, 1e-3f);
    EXPECT_LT(std::fabs(shaper.shape(0.5f)), 0.01f); // towards an expander
    // Each channel must equal the mono curve exactly, unaffected by the other.
    const auto f = shaper.processStereo(0.5f, -1.0f);
    EXPECT_EQ(f.left, shaper.shape(0.5f));
    EXPECT_EQ(f.right, shaper.shape(-1.0f));
}

} // namespace
