/*
 * Checks the waveshaping curves that are selected by an index from 0 to 10 and called through
 * curveFunction. Single values pin down each curve's shape and its limits, a sweep compares the
 * tube curve with its formula in double precision, and another sweep holds a set of curves within
 * -1 to 1. The last test covers the fallback for an index outside the range.
 */
#include "dsp/shapers/QMWaveshaperCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

using C = QMWaveshaperCurve;

TEST(QMWaveshaperCurve, CurveValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Belongs to the asymmetric curve, u / (1 - exp(-8u)) - 0.2 / (1 - k) with u = x + 0.2, where
    // the second term makes the output 0 at x = 0. At x = -0.2 the quotient is 0 / 0 and its limit
    // 1 / 8 is expected, hence the 0.125 in the table.
    const float k = std::exp(-1.6f);
    struct Case
    {
        int index;
        float x, y;
    };
    const Case cases[] = {
        // hard clip
        {0, 0.5f, 0.5f},
        {0, 3.0f, 1.0f},
        {0, -1.5f, -1.0f},
        // parabolic: +-1 at +-2 and beyond
        {1, 1.0f, 0.75f},
        {1, -1.0f, -0.75f},
        {1, 2.0f, 1.0f},
        {1, 7.0f, 1.0f},
        {1, -2.0f, -1.0f},
        {1, -100.0f, -1.0f},
        // sine, unbounded
        {2, 0.5f, std::sin(0.5f)},
        {2, 4.0f, std::sin(4.0f)},
        {3, 2.0f, std::tanh(std::sin(2.0f))},
        // triangle fold
        {4, 0.25f, 0.25f},
        {4, 1.5f, 0.5f},
        {4, 3.0f, -1.0f},
        {4, -1.5f, -0.5f},
        {4, 5.0f, 1.0f},
        {4, -3.0f, 1.0f},
        // exponential
        {5, 0.0f, 0.0f},
        {5, 1.0f, 1.0f - std::exp(-1.0f)},
        {5, -2.0f, -(1.0f - std::exp(-2.0f))},
        // asymmetric
        {6, 0.0f, 0.0f},
        {6, -0.2f, 0.125f - 0.2f / (1.0f - k)},
        {6, 0.8f, 1.0f / (1.0f - std::exp(-8.0f)) - 0.2f / (1.0f - k)},
        {6, 10.0f, 1.0f},
        {6, -5.0f, -0.2f / (1.0f - k)},
        // erf, zero for anything not normal
        {7, 0.5f, std::erf(0.5f)},
        {7, -3.0f, std::erf(-3.0f)},
        {7, inf, 0.0f},
        {7, -inf, 0.0f},
        {7, 1.0e-40f, 0.0f},
        // tube
        {8, 0.0f, 0.0f},
        {8, 1.0f, 0.6579556f},
        {8, -1.0f, -0.9513123f},
        {8, 1000.0f, 1.0f},
        {8, -1000.0f, -1.0f},
        // cubic
        {9, 1.0f, 2.0f / 3.0f},
        {9, -5.0f, -2.0f / 3.0f},
        {9, 0.5f, 0.5f - 0.125f / 3.0f},
        // normalised sine with pi / 5 taken from 22 / 7
        {10, 1.0f, 1.0f},
        {10, 0.0f, 0.0f},
        {10, 2.0f, std::sin(1.2571429f) / std::sin(0.62857145f)},
    };
    for (const auto& c : cases)
    {
        QMWaveshaperCurve curve(c.index);
        ASSERT_EQ(curve.curveIndex, c.index);
        const float y = curve.curveFunction(c.x);
        // The tube values at +-1 are rounded decimals and get an absolute tolerance; its rows at
        // +-1000 must reach full scale.
        if (c.index == 8 && std::fabs(c.x) < 10.0f)
            EXPECT_NEAR(y, c.y, 1.0e-4f) << "curve " << c.index << " at " << c.x;
        else
            EXPECT_FLOAT_EQ(y, c.y) << "curve " << c.index << " at " << c.x;
    }
}

TEST(QMWaveshaperCurve, TubeFollowsItsFormulaAndStaysFinite)
{
    // The range goes beyond what a float exponential can hold: exp overflows past about 88.7,
    // reached here near |x| = 129, and a quotient of two infinities would be NaN.
    for (float x = -200.0f; x <= 200.0f; x += 0.37f)
    {
        const float y = C::shapeTube(x);
        ASSERT_TRUE(std::isfinite(y)) << x;
        ASSERT_LE(std::fabs(y), 1.0f);
        if (std::fabs(x) < 60.0f)
        {
            const double d = 0.686306 * x;
            const double r =
                (std::exp(d) - std::exp(-d * (1.0 + std::exp(-0.75 * std::sqrt(std::fabs(d)))))) /
                (std::exp(d) + std::exp(-d));
            // The clamp matters on the negative side, where the formula overshoots: at x = -2 it
            // gives about -1.60, and the curve must return -1.
            ASSERT_NEAR(y, std::clamp(r, -1.0, 1.0), 1.0e-5) << x;
        }
    }
}

TEST(QMWaveshaperCurve, BoundedCurvesStayWithinTheUnitRange)
{
    // Curve 10 cannot be listed, as it reaches sin(1.257) / sin(0.629), about 1.62, at an input of
    // 2.
    const int bounded[] = {0, 1, 3, 5, 6, 7, 8, 9};
    for (int index : bounded)
    {
        QMWaveshaperCurve curve(index);
        for (float x = -50.0f; x <= 50.0f; x += 0.013f)
        {
            const float y = curve.curveFunction(x);
            ASSERT_TRUE(std::isfinite(y)) << index << " at " << x;
            ASSERT_LE(std::fabs(y), 1.0f) << index << " at " << x;
        }
    }
}

TEST(QMWaveshaperCurve, UnknownIndexSelectsHardClip)
{
    for (int index : {-1, 11, 1000})
    {
        QMWaveshaperCurve curve;
        // Selecting curve 5 first makes the fallback visible: an ignored bad index would leave 5
        // in place, and the index check below would fail.
        curve.setType(5);
        curve.setType(index);
        EXPECT_EQ(curve.curveIndex, 0);
        // Hard clip gives exactly 1 at 4, whereas curve 5 would give 1 - exp(-4), about 0.982, so
        // the function is shown to change along with the index.
        EXPECT_EQ(curve.curveFunction(4.0f), 1.0f);
    }
}

} // namespace
