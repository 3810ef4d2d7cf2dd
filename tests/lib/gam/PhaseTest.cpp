/*
 * Checks the 32-bit phase arithmetic and the oscillators built on it, then an accumulator that
 * keeps its phase as a float inside [-radius, radius). In the integer part a full cycle is 2^32,
 * so unsigned overflow is the wrap. Tests that depend on a sample rate make a Domain, attach the
 * object with domain() and then read increments or phases. A later spu() on that Domain must reach
 * the objects attached to it.
 */
#include "gam/Accum.h"
#include "gam/AccumPhase.h"
#include "gam/LFO.h"
#include "gam/Phase32.h"
#include "gam/Sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{

TEST(GamPhase, Round32AndBitPatternHelpers)
{
    struct Case
    {
        double v;
        std::uint32_t expect;
    };
    // Halves go to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2. The result is
    // taken modulo 2^32: -1 becomes 0xFFFFFFFF and 2^32 + 3 becomes 3. NaN and 1e300 must give 0.
    for (const auto& c :
         {Case{0.5, 0u}, Case{1.5, 2u}, Case{2.5, 2u}, Case{-1.0, 0xFFFFFFFFu}, Case{4294967296.0 + 3.0, 3u},
          Case{-0.4, 0u}, Case{1e300, 0u}, Case{std::nan(""), 0u}, Case{2147483648.0, 0x80000000u}})
        EXPECT_EQ(gam::round32(c.v), c.expect) << c.v;

    // The upper 23 bits become the fraction of the float, so 0x80000000 lands halfway through each
    // range: 1.5, 3 and 6.
    EXPECT_EQ(gam::toFloat1To2(0), 1.0f);
    EXPECT_EQ(gam::toFloat1To2(0x80000000u), 1.5f);
    EXPECT_EQ(gam::toFloat2To4(0), 2.0f);
    EXPECT_EQ(gam::toFloat2To4(0x80000000u), 3.0f);
    EXPECT_LT(gam::toFloat2To4(0xFFFFFFFFu), 4.0f);
    EXPECT_EQ(gam::toFloat2To4(0x1FFu), 2.0f); // the low 9 bits are dropped
    EXPECT_EQ(gam::toFloat4To8(0x80000000u), 6.0f);
    EXPECT_EQ(gam::unitPhase(0x40000000u), 0.25f);
}

TEST(GamPhase, ThirtyTwoBitIncrementsAtCommonRates)
{
    struct Case
    {
        double rate;
        float freq;
        std::uint32_t inc;
    };
    // The increment is freq * 2^32 / rate, rounded to the nearest integer. A negative frequency
    // gives the two's complement, which steps the phase back through unsigned overflow.
    const Case cases[] = {
        {44100, 10.0f, 973915u},                               // 973915.49
        {48000, 10.0f, 894785u},                               // 894784.85
        {44100, 440.0f, 42852281u},                            // 42852281.41
        {48000, 440.0f, 39370534u},                            // 39370533.55
        {44100, 160.0f, 15582648u},                            // 20 Hz LFO, mono tick
        {48000, 320.0f, 28633115u},                            // 20 Hz LFO, voice tick
        {44100, -10.0f, std::uint32_t(-std::int64_t(973915))}, // runs backwards
        {48000, 0.0f, 0u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.freq << " Hz at " << c.rate);
        gam::Domain d(c.rate);
        // It starts at 440 Hz on purpose: freq() after attaching must replace the increment. The
        // LFO below takes the other order, frequency first and domain second.
        gam::Accum<> a(440.0f);
        a.domain(d);
        a.freq(c.freq);
        EXPECT_EQ(a.incI(), c.inc);
        gam::LFO<gam::phsInc::Loop, gam::DomainObserver> l(c.freq);
        l.domain(d);
        EXPECT_EQ(l.incI(), c.inc);
        EXPECT_DOUBLE_EQ(l.incFactor(), 4294967296.0 / c.rate);
    }
}

TEST(GamPhase, AccumulatorsReadBeforeTheyAdvanceAndReportWraps)
{
    gam::Domain d(44100.0);

    gam::Accum<> half(10.0f, 0.5);
    EXPECT_EQ(half.phaseI(), 0x80000000u);

    // 10 Hz forwards and backwards: ten wraps a second, the first after 0.05 s from half a cycle.
    for (float f : {10.0f, -10.0f})
    {
        gam::Accum<> a(f, 0.5);
        a.domain(d);
        int wraps = 0, first = -1;
        for (int n = 0; n < 44100; ++n)
            if (a.cycle())
            {
                ++wraps;
                if (first < 0)
                    first = n;
            }
        EXPECT_EQ(wraps, 10) << f;
        // Half a cycle at 10 Hz takes 0.5 * 44100 / 10 = 2205 samples. One sample of slack covers
        // the rounded increment and the direction of travel.
        EXPECT_NEAR(first, 2205, 1) << f;
    }

    gam::Sweep<> s(11025.0f); // a quarter cycle a sample
    s.domain(d);
    // The first read gives the start phase, before any advance. Four increments of 2^30 add up to
    // exactly 2^32, so the fifth read is back at 0.
    EXPECT_FLOAT_EQ(s(), 0.0f);
    EXPECT_FLOAT_EQ(s(), 0.25f);
    EXPECT_FLOAT_EQ(s(), 0.5f);
    EXPECT_FLOAT_EQ(s(), 0.75f);
    EXPECT_FLOAT_EQ(s(), 0.0f);

    gam::LFO<> l(440.0f, 0.1);
    // 0.1 * 2^32 is 429496729.6, which rounds up.
    EXPECT_EQ(l.phaseI(), 429496730u);
    EXPECT_EQ(l.modI(), 0x80000000u);
    l.mod(0.25);
    EXPECT_EQ(l.modI(), 0x40000000u);
    const std::uint32_t p = l.phaseI();
    EXPECT_EQ(l.nextPhaseI(), p);
    EXPECT_EQ(l.phaseI(), p + l.incI());

    // A rate change recomputes the increment from the stored frequency; the phase stays.
    gam::LFO<> r(440.0f, 0.3);
    r.domain(d);
    const std::uint32_t before = r.phaseI();
    d.spu(48000.0);
    EXPECT_EQ(r.incI(), 39370534u);
    EXPECT_EQ(r.phaseI(), before);
}

TEST(GamPhase, RadiusPhaseIncrementsWrapsAndRateChanges)
{
    struct Case
    {
        double rate;
        float radius, freq;
    };
    for (const auto& c : {Case{44100, gam::kPi, 440.0f}, Case{48000, gam::kPi, 1000.0f},
                          Case{44100, 1.0f, 440.0f}, Case{48000, 1.0f, 20.0f}})
    {
        gam::Domain d(c.rate);
        gam::AccumPhase<> p(c.freq, 0.0f, c.radius);
        p.domain(d);
        // A cycle is 2 * radius wide, so at radius 1 and 44100 Hz a 440 Hz phase moves 880 / 44100
        // a sample.
        EXPECT_FLOAT_EQ(p.phaseInc(), float(c.freq * 2.0 * c.radius / c.rate));
        EXPECT_FLOAT_EQ(p.freq(), c.freq);
        EXPECT_FLOAT_EQ(p.nextPhase(), 0.0f);
        EXPECT_FLOAT_EQ(p.nextPhase(), p.phaseInc());
        // A phase written from outside is folded into [-radius, radius) on the next read.
        p.phase(2.0f * c.radius * 0.75f);
        // 1.5 radius less one cycle of 2 radius is -0.5 radius. Below, -3 radius plus one cycle is
        // -radius, the end that belongs to the range.
        EXPECT_NEAR(p.nextPhase(), -0.5f * c.radius, 1e-6);
        p.phase(-3.0f * c.radius);
        EXPECT_NEAR(p.nextPhase(), -c.radius, 1e-6);
        for (int n = 0; n < 10000; ++n)
        {
            const float v = p.nextPhase();
            ASSERT_TRUE(v >= -c.radius && v < c.radius);
        }
        d.spu(c.rate * 2.0);
        EXPECT_NEAR(p.freq(), c.freq, c.freq * 1e-6);
        EXPECT_FLOAT_EQ(p.freqFactor(), float(2.0 * c.radius / (c.rate * 2.0)));
    }
}

} // namespace
