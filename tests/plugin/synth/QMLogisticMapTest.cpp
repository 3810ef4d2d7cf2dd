#include "synth/QMLogisticMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace
{

struct SequenceCase
{
    float amount;
    float seed;
    std::vector<double> expected;
    double tolerance;
};

// x := r x (1 - x) in double precision; the chaotic case lets the float rounding grow a little.
const SequenceCase sequenceCases[] = {
    {0.0f, 0.6f, {0.72, 0.6048, 0.71705088, 0.608666746, 0.714574615, 0.611873204}, 1.0e-6},
    {0.7f, 0.3f, {0.777, 0.6411027, 0.851333104, 0.468290686, 0.921279722, 0.268336565}, 1.0e-4},
};

TEST(QMLogisticMap, FollowsTheMapFromItsState)
{
    for (const auto& c : sequenceCases)
    {
        SCOPED_TRACE(c.amount);
        QMLogisticMap map;
        map.setParameter(c.amount);
        map.state = c.seed;
        for (double e : c.expected)
        {
            const float x = map.next();
            EXPECT_NEAR(x, e, c.tolerance);
            EXPECT_EQ(map.state, x);
        }
    }
}

TEST(QMLogisticMap, StartsAsTheChaoticLfoUsesIt)
{
    const QMLogisticMap map;
    EXPECT_EQ(map.parameter, 3.0f);
    EXPECT_EQ(map.state, 0.6f);
    EXPECT_EQ(map.lowerLimit, 1.0e-5f);
    EXPECT_EQ(map.upperLimit, 0.99999f);

    QMLogisticMap edge;
    edge.setParameter(1.0f);
    EXPECT_EQ(edge.parameter, 4.0f);
    edge.QMChaosBase::setParameter(3.25f);
    EXPECT_EQ(edge.parameter, 3.25f);
}

TEST(QMLogisticMap, SettlesSlowlyTowardsTwoThirdsAtTheBottomOfItsRange)
{
    // At r = 3 the fixed point 2/3 has slope -1: the sequence alternates about it and closes in slowly.
    QMLogisticMap map;
    double early = 0.0;
    for (int n = 1; n <= 20000; ++n)
    {
        const double d = map.next() - 2.0 / 3.0;
        if (n == 100)
            early = std::fabs(d);
    }
    const double late = std::fabs(map.state - 2.0 / 3.0);
    EXPECT_LT(late, 0.01);
    EXPECT_LT(late, early / 4.0);
    const double a = map.next() - 2.0 / 3.0;
    const double b = map.next() - 2.0 / 3.0;
    EXPECT_LT(a * b, 0.0);
}

TEST(QMLogisticMap, LimitsKeepTheFullyChaoticMapAwayFromZeroAndOne)
{
    // Unlimited, 0.5 at r = 4 maps to 1 and then locks at 0 for ever.
    QMLogisticMap map;
    map.setParameter(1.0f);
    map.state = 0.5f;
    EXPECT_EQ(map.next(), map.upperLimit);
    std::set<float> seen;
    for (int n = 0; n < 100000; ++n)
    {
        const float x = map.next();
        ASSERT_GE(x, map.lowerLimit);
        ASSERT_LE(x, map.upperLimit);
        seen.insert(x);
    }
    EXPECT_GT(seen.size(), 1000u);

    // A state of exactly 0 is lifted to the lower limit by the next step.
    map.state = 0.0f;
    EXPECT_EQ(map.next(), 1.0e-5f);
}

TEST(QMLogisticMap, CopiesCarryOnTheSameSequence)
{
    QMLogisticMap map;
    map.setParameter(0.9f);
    map.state = 0.123f;
    map.next();
    std::vector<QMLogisticMap> copies(3, map);
    for (int n = 0; n < 50; ++n)
    {
        const float x = map.next();
        for (auto& c : copies)
            ASSERT_EQ(c.next(), x);
    }
}

TEST(QMLogisticMap, ANonFiniteParameterYieldsTheLowerLimit)
{
    QMLogisticMap map;
    map.setParameter(std::nanf(""));
    EXPECT_EQ(map.next(), map.lowerLimit);
    map.setParameter(0.5f);
    EXPECT_TRUE(std::isfinite(map.next()));
}

} // namespace
