/*
 * Pins the free functions that turn a 0 to 1 knob position into a DSP value, and those that turn a
 * typed value back into a position, to fixed numbers. Tables pair each function pointer with an
 * input and a result, and one loop runs them. Forward and inverse maps need not share a unit:
 * several forward maps give seconds while their inverses take milliseconds. Inputs below an
 * inverse's floor have a test of their own, because such results are not clamped.
 */
#include "processor/parameters/QMValueMaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct MapCase
{
    // Function pointers print no readable name, so the failure message takes it from here.
    const char* name;
    float (*map)(float);
    float input;
    float expected;
};

// Expected where a gain of zero is turned into decibels.
const float inf = std::numeric_limits<float>::infinity();
} // namespace

// Changing a number here means changing what stored knob positions sound like, because a position
// keeps its value while its map gives it meaning. Most curves are sampled away from their ends as
// well, since a wrong exponent still agrees at 0 and 1.
TEST(QMValueMapsTest, GoldenValues)
{
    // mapEnvelopeTime is 20 * x^3 with a floor: 0.04 would give 0.00128 and is lifted to 0.002.
    // mapBipolarCutoff runs the full cutoff curve over its lower half, so 0.25 reads like
    // mapCutoff(0.5): 20 + 19980 * 0.125 = 2517.5. Its upper half climbs from 20 to 2000, with
    // 0.75 giving 20 + 1980 * 0.125 = 267.5. A narrow band around the centre is held at 20;
    // without it 0.4991 would read close to 19900. mapOutputGain reaches unity at 0.7 and the cube
    // of 1/0.7, about 2.915, at the top.
    const MapCase cases[] = {
        {"mapPassThrough", mapPassThrough, 0.3f, 0.3f},
        {"mapRound", mapRound, 0.5f, 1.0f},
        {"mapRound", mapRound, 0.49f, 0.0f},
        {"mapPercent", mapPercent, 0.25f, 25.0f},
        {"unmapPercent", unmapPercent, 50.0f, 0.5f},
        {"mapBipolar", mapBipolar, 0.25f, -0.5f},
        {"unmapBipolar", unmapBipolar, -0.5f, 0.25f},
        {"unmapBipolarPercent", unmapBipolarPercent, -50.0f, 0.25f},
        {"unmapWidthPercent", unmapWidthPercent, 150.0f, 0.75f},
        {"mapTimes4", mapTimes4, 0.5f, 2.0f},
        {"unmapTimes4", unmapTimes4, 2.0f, 0.5f},
        {"mapResonance", mapResonance, 0.3f, 4.0f},
        {"mapFractionFloor", mapFractionFloor, 0.0f, 0.01f},
        {"mapFractionFloor", mapFractionFloor, 0.5f, 0.5f},
        {"mapLinearDb80", mapLinearDb80, 0.5f, -40.0f},
        {"unmapLinearDb80", unmapLinearDb80, -40.0f, 0.5f},
        {"mapLinearDb24", mapLinearDb24, 0.875f, -3.0f},
        {"unmapLinearDb24", unmapLinearDb24, -3.0f, 0.875f},
        {"mapLinearDb90", mapLinearDb90, 0.5f, -45.0f},
        {"unmapLinearDb90", unmapLinearDb90, -90.0f, 0.0f},
        {"unmapLinearDb90", unmapLinearDb90, 0.0f, 1.0f},
        {"mapCurve", mapCurve, 1.0f, 6.0f},
        {"unmapCurve", unmapCurve, -6.0f, 0.0f},
        {"unmapCurve", unmapCurve, 6.0f, 1.0f},
        {"mapCurveInverted", mapCurveInverted, 1.0f, -6.0f},
        {"unmapCurveInverted", unmapCurveInverted, 6.0f, 0.0f},
        {"unmapCurveInverted", unmapCurveInverted, -6.0f, 1.0f},
        {"mapCubeHalfSecond", mapCubeHalfSecond, 0.7937005f, 0.25f},
        {"unmapCubeHalfSecondMs", unmapCubeHalfSecondMs, 250.0f, 0.7937005f},
        {"mapCube20", mapCube20, 0.3684031f, 1.0f},
        {"unmapCube20", unmapCube20, 1.0f, 0.3684031f},
        {"mapEnvelopeTime", mapEnvelopeTime, 0.0f, 0.002f},
        {"mapEnvelopeTime", mapEnvelopeTime, 0.04f, 0.002f},
        {"mapEnvelopeTime", mapEnvelopeTime, 1.0f, 20.0f},
        {"mapCube72", mapCube72, 0.5f, 9.0f},
        {"unmapCube72", unmapCube72, 9.0f, 0.5f},
        {"mapRatio", mapRatio, 0.5f, 7.1875f},
        {"unmapRatio", unmapRatio, 7.1875f, 0.5f},
        {"mapSquareTime2s", mapSquareTime2s, 1.0f, 2.0f},
        {"unmapSquareTime2sMs", unmapSquareTime2sMs, 2000.0f, 1.0f},
        {"mapSquareTime500ms", mapSquareTime500ms, 1.0f, 0.5f},
        {"unmapSquareTime500msMs", unmapSquareTime500msMs, 500.0f, 1.0f},
        {"mapSquareHalfSecond", mapSquareHalfSecond, 0.5f, 0.125f},
        {"unmapSquareHalfSecondMs", unmapSquareHalfSecondMs, 125.0f, 0.5f},
        {"mapSquareTenthSecond", mapSquareTenthSecond, 0.5f, 0.025f},
        {"unmapSquareTenthSecondMs", unmapSquareTenthSecondMs, 25.0f, 0.5f},
        {"mapSquare", mapSquare, 0.5f, 0.25f},
        {"mapBipolarCubeSpeed", mapBipolarCubeSpeed, 0.5f, 1.0f},
        {"mapBipolarCubeSpeed", mapBipolarCubeSpeed, 0.0f, 0.5f},
        {"mapBipolarCubeSpeed", mapBipolarCubeSpeed, 1.0f, 2.0f},
        {"mapBipolarCubeSpeed", mapBipolarCubeSpeed, 0.75f, 1.125f},
        {"mapBipolarSpeed", mapBipolarSpeed, 0.25f, 0.75f},
        {"mapBipolarSpeed", mapBipolarSpeed, 0.75f, 1.5f},
        {"mapCutoff", mapCutoff, 0.5f, 2517.5f},
        {"mapCutoff", mapCutoff, 1.0f, 20000.0f},
        {"unmapCutoff", unmapCutoff, 2517.5f, 0.5f},
        {"mapBipolarCutoff", mapBipolarCutoff, 0.5f, 20.0f},
        {"mapBipolarCutoff", mapBipolarCutoff, 0.5009f, 20.0f},
        {"mapBipolarCutoff", mapBipolarCutoff, 0.4991f, 20.0f},
        {"mapBipolarCutoff", mapBipolarCutoff, 0.25f, 2517.5f},
        {"mapBipolarCutoff", mapBipolarCutoff, 0.75f, 267.5f},
        {"mapBipolarCutoff", mapBipolarCutoff, 1.0f, 2000.0f},
        {"mapBipolarCutoff", mapBipolarCutoff, 0.0f, 20.0f},
        {"mapOutputGain", mapOutputGain, 0.7f, 1.0f},
        {"mapOutputGain", mapOutputGain, 1.0f, 2.9154519f},
        {"unmapOutputGain", unmapOutputGain, 1.0f, 0.7f},
        {"mapMakeupGain", mapMakeupGain, 0.5f, 1.0f},
        {"mapMakeupGain", mapMakeupGain, 1.0f, 2.8183830f},
        {"unmapMakeupGain", unmapMakeupGain, 1.0f, 0.5f},
        {"mapHysteresisDb", mapHysteresisDb, 1.0f, 0.0f},
        {"mapHysteresisDb", mapHysteresisDb, 0.0f, -80.0f},
        {"unmapHysteresisDb", unmapHysteresisDb, 0.0f, 1.0f},
        {"mapReductionDb", mapReductionDb, 0.0f, 0.0f},
        {"mapReductionDb", mapReductionDb, 1.0f, -inf},
        {"mapReductionDb", mapReductionDb, 0.125f, -6.0205999f},
        {"unmapReductionDb", unmapReductionDb, -6.0205999f, 0.125f},
        {"mapEqGain", mapEqGain, 0.25f, 0.5f},
        {"mapEqGain", mapEqGain, 0.5f, 1.0f},
        {"mapEqGain", mapEqGain, 1.0f, 8.0f},
        {"unmapEqGain", unmapEqGain, 0.5f, 0.25f},
        {"unmapEqGain", unmapEqGain, 8.0f, 1.0f},
        {"mapBipolarCube", mapBipolarCube, 0.25f, -0.125f},
        {"unmapBipolarCube", unmapBipolarCube, -0.125f, 0.25f},
        {"mapBipolarSignedSquare", mapBipolarSignedSquare, 0.25f, -0.25f},
        {"unmapBipolarSignedSquare", unmapBipolarSignedSquare, -0.25f, 0.25f},
        {"unmapBipolarSignedSquare", unmapBipolarSignedSquare, 0.0f, 0.5f},
        {"mapCubeDb80", mapCubeDb80, 0.0f, 0.0f},
        {"mapCubeDb80", mapCubeDb80, 1.0f, -80.0f},
        {"unmapCubeDb80", unmapCubeDb80, -80.0f, 1.0f},
        {"unmapCube", unmapCube, -8.0f, -2.0f},
        {"unmapSquare", unmapSquare, 0.25f, 0.5f},
    };
    for (const auto& c : cases)
    {
        const float actual = c.map(c.input);
        // Infinity minus infinity is NaN, so a tolerance check could not pass and infinities are
        // compared for equality. Other results get a tolerance that grows with their size: 0.04 at
        // 20000, but never less than 2e-6, which keeps expected zeros testable.
        if (std::isinf(c.expected))
            EXPECT_EQ(actual, c.expected) << c.name << "(" << c.input << ")";
        else
            EXPECT_NEAR(actual, c.expected, 2e-6f * std::max(1.0f, std::abs(c.expected)))
                << c.name << "(" << c.input << ")";
    }
}

// The inverse maps leave range checks to their caller. What comes back below the floor depends on
// the root: a square root of a negative number is NaN, while a cube root keeps the sign and gives
// a negative position.
TEST(QMValueMapsTest, ToMapsBelowTheirFloorGiveNoNumberOrANegativeValue)
{
    // The last column is filler here, since the loop does not read it. Half a millisecond is
    // already too low for the first two maps, while the two after them accept down to zero and
    // need a negative input.
    const MapCase noNumber[] = {
        {"unmapSquareTime2sMs", unmapSquareTime2sMs, 0.5f, 0.0f},
        {"unmapSquareTime500msMs", unmapSquareTime500msMs, 0.5f, 0.0f},
        {"unmapSquareHalfSecondMs", unmapSquareHalfSecondMs, -1.0f, 0.0f},
        {"unmapSquareTenthSecondMs", unmapSquareTenthSecondMs, -1.0f, 0.0f},
        {"unmapRatio", unmapRatio, 0.5f, 0.0f},
    };
    // NaN is unequal even to itself, so an equality check could not detect it.
    for (const auto& c : noNumber)
        EXPECT_TRUE(std::isnan(c.map(c.input))) << c.name;

    // 10 lies 10 below the 20 at the bottom of the curve: the cube root of -10/19980 is about
    // -0.08.
    EXPECT_LT(unmapCutoff(10.0f), 0.0f);
    EXPECT_LT(unmapCube20(-1.0f), 0.0f);
}

TEST(QMValueMapsTest, SignedSquareText)
{
    // The map gives -0.25 at this position, and one decimal rounds that to -0.3. At the centre the
    // text must carry no minus sign.
    EXPECT_EQ(bipolarSignedSquareText(0.25f), "-0.3x");
    EXPECT_EQ(bipolarSignedSquareText(1.0f), "1.0x");
    EXPECT_EQ(bipolarSignedSquareText(0.5f), "0.0x");
}
