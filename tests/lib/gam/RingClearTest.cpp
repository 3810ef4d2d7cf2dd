#include "gam/Comb.h"
#include "gam/Delay.h"
#include "gam/IplCubic.h"
#include "gam/RingClear.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace
{

// A ring emptied through RingClear reads exactly like one emptied by zero(),
// whatever delays it is read at afterwards, jumps to the far end included.
template <class Line>
void expectClearedLikeZero(std::uint32_t before, std::uint32_t after, std::uint32_t chunk)
{
    gam::Domain d(44100.0);
    Line spread(1.0, 0.01), zeroed(1.0, 0.01);
    spread.domain(d);
    zeroed.domain(d);
    std::minstd_rand gen(7);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    for (int n = 0; n < 100000; ++n)
    {
        const float x = sample(gen);
        spread(x);
        zeroed(x);
    }

    gam::RingClear pending;
    pending.start();
    zeroed.zero();
    EXPECT_TRUE(pending.pending());

    std::uniform_real_distribution<double> delay(0.0, 1.0);
    int mismatches = 0;
    int n = 0;
    for (; n < 200000; ++n)
    {
        // Mostly short delays, now and then a jump anywhere in the ring.
        const double t = n % 97 == 0 ? delay(gen) : 0.002 * delay(gen);
        spread.delay(t);
        zeroed.delay(t);
        pending.step(spread, chunk, before, after);
        const float x = n < 1000 ? sample(gen) : 0.0f;
        const float a = spread.read(), b = zeroed.read();
        mismatches += a != b;
        spread.write(x);
        zeroed.write(x);
        pending.wrote();
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_FALSE(pending.pending());
}

TEST(GamRingClear, LinearAndCubicReadsNeverSeeWhatWasThere)
{
    expectClearedLikeZero<gam::Delay<float>>(0, 1, 64);
    expectClearedLikeZero<gam::Delay<float, gam::ipl::Cubic>>(1, 2, 64);
}

TEST(GamRingClear, ReachCountsTheInterpolationNeighbours)
{
    gam::Domain d(1024.0);
    gam::Delay<float> line(1.0, 0.0); // a ring of 1024
    line.domain(d);
    for (int n = 0; n < 10; ++n)
        line.write(1.0f);

    struct Case
    {
        double delaySamples;
        std::uint32_t reach;
    };
    // A read d samples back touches floor(d) and the next newer sample; a read
    // within a sample of the write position touches the oldest sample too.
    const Case cases[] = {{10.0, 10},  {10.5, 11},  {2.0, 2},      {1.0, 1024},
                          {0.0, 1024}, {0.5, 1024}, {1023.0, 1023}};
    for (const Case& c : cases)
    {
        line.delay(c.delaySamples / 1024.0);
        EXPECT_EQ(gam::RingClear::reach(line), c.reach) << c.delaySamples;
    }
}

TEST(GamRingClear, ZeroRecentZeroesTheNewestSamplesAcrossTheWrap)
{
    gam::Domain d(8.0);
    gam::Delay<float> line(1.0, 0.0); // a ring of 8
    line.domain(d);
    for (int n = 1; n <= 11; ++n)
        line.write(float(n)); // the write position is 3; 11, 10, 9 sit at 2, 1, 0
    gam::RingClear::zeroRecent(line, 5);
    const float expected[] = {0, 0, 0, 4, 5, 6, 0, 0};
    for (std::uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(line.data()[i], expected[i]) << i;
    gam::RingClear::zeroRecent(line, 100);
    for (std::uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(line.data()[i], 0.0f);
}

TEST(GamRingClear, AFinishedClearCostsNothingAndCountsNothing)
{
    gam::Domain d(64.0);
    gam::Comb<float> comb(1.0, 0.5);
    comb.domain(d);
    for (int n = 0; n < 64; ++n)
        comb(1.0f);
    gam::RingClear pending;
    EXPECT_FALSE(pending.pending());
    pending.step(comb, 1);
    pending.wrote();
    EXPECT_EQ(comb.read(), 1.0f); // untouched
    pending.start();
    pending.finish();
    pending.step(comb, 1);
    EXPECT_EQ(comb.read(), 1.0f);
}

} // namespace
