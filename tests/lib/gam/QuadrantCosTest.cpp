/*
 * Compares the quadrant-folded cosine with the standard library over -4 to 4, at its exact zeros
 * and peaks, very close to the zeros, and for input that is not finite.
 */
#include "gam/QuadrantCos.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(QuadrantCos, FollowsTheCosineAndVanishesExactlyAtItsZeros)
{
    double worst = 0.0;
    for (int i = -40000; i <= 40000; ++i)
    {
        const double x = i * 1e-4; // -4 .. 4: folded from beyond +-pi too
        worst = std::max(worst, std::abs(gam::cosQuadrant8(x) - std::cos(x)));
    }
    EXPECT_LT(worst, 3e-6);
    EXPECT_EQ(gam::cosQuadrant8(M_PI / 2), 0.0f);
    EXPECT_EQ(gam::cosQuadrant8(-M_PI / 2), 0.0f);
    EXPECT_EQ(gam::cosQuadrant8(3 * M_PI / 2), 0.0f);
    EXPECT_EQ(gam::cosQuadrant8(0.0), 1.0f);
    EXPECT_EQ(gam::cosQuadrant8(M_PI), -1.0f);
}

TEST(QuadrantCos, NearItsZeroTheErrorShrinksWithTheDistance)
{
    // The plain polynomial is 2.5e-5 off at pi/2; this one stays relatively accurate there.
    for (const double d : {1e-3, 1e-5, 1e-7})
    {
        // cos(pi/2 - d) equals sin(d), so the ratio measures relative error. An absolute bound
        // would let a result of plain 0 pass at d = 1e-7.
        EXPECT_NEAR(gam::cosQuadrant8(M_PI / 2 - d) / std::sin(d), 1.0, 1e-5) << d;
        EXPECT_NEAR(gam::cosQuadrant8(-M_PI / 2 + d) / std::sin(d), 1.0, 1e-5) << d;
    }
    EXPECT_GT(std::abs(gam::cosT8(gam::kHalfPi)), 1e-5f);
}

TEST(QuadrantCos, NonFiniteInputGivesZero)
{
    EXPECT_EQ(gam::cosQuadrant8(INFINITY), 0.0f);
    EXPECT_EQ(gam::cosQuadrant8(NAN), 0.0f);
}

} // namespace
