#include "GamTestUtil.h"
#include "gam/Comb.h"
#include "gam/Delay.h"
#include "gam/Echo.h"
#include "gam/IplCubic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// Index of the first non-zero output after a unit impulse, or -1.
template <class Line> int impulseDelay(Line& line, int limit)
{
    for (int n = 0; n < limit; ++n)
        if (line(n == 0 ? 1.0f : 0.0f) != 0.0f)
            return n;
    return -1;
}

TEST(GamDelay, RingLengthsPhaseOffsetsAndDelaysInSamples)
{
    struct Case
    {
        double rate;
        double maxSeconds, delaySeconds;
        std::uint32_t length, offset;
        int samples; // impulse delay, read before write
    };
    const Case cases[] = {
        {44100, 10.0, 0.25, 524288, 11025u * 8192u, 11025},
        {48000, 10.0, 0.25, 524288, 12000u * 8192u, 12000},
        {44100, 1.0, 0.01, 65536, 441u * 65536u, 441},
        {48000, 1.0, 0.01, 65536, 480u * 65536u, 480},
        {44100, 0.1, 0.0021, 8192, std::uint32_t(std::round(0.0021 * 44100 / 8192 * 4294967296.0)),
         92}, // 92.61 samples,
        {44100, 20.0, 1.0 / 441.0, 1048576, 100u * 4096u, 100},
        {48000, 20.0, 20.0, 1048576, 960000u * 4096u, 960000},
        {44100, 3.0, 0.5, 262144, 22050u * 16384u, 22050},
        {1.0, 1.0, 0.0, 2, 0u, 0}, // max x rate = 1: two samples
        {44100, 0.0, 0.0, 2, 0u, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.rate << " Hz, max " << c.maxSeconds << ", delay " << c.delaySeconds);
        gam::Domain d(c.rate);
        gam::Delay<> line(c.maxSeconds, c.delaySeconds);
        line.domain(d);
        EXPECT_EQ(line.size(), c.length);
        EXPECT_EQ(line.phaseInc(), std::uint32_t(4294967296.0 / c.length));
        EXPECT_EQ(line.delayPhase(), c.offset);
        if (c.samples > 0)
        {
            EXPECT_EQ(impulseDelay(line, c.samples + 10), c.samples);
        }
    }
}

TEST(GamDelay, ReadsInterpolateAndTapsFollowTheWrite)
{
    gam::Domain d(44100.0);
    gam::Delay<> line(0.01, 1.5 / 44100.0);
    line.domain(d);
    float out = 0.0f;
    for (float x : {1.0f, 2.0f, 4.0f, 8.0f})
        out = line(x);
    EXPECT_FLOAT_EQ(out, 3.0f); // mean of 2 and 4, the inputs 2 and 1 calls back

    // A tap read after the write: one sample back is the sample just written.
    line.write(16.0f);
    EXPECT_FLOAT_EQ(line.readPhase(line.phaseInc()), 16.0f);
    EXPECT_FLOAT_EQ(line.read(2.0f / 44100.0f), 8.0f);
    EXPECT_FLOAT_EQ(line.readPhase(line.phaseInc() + line.phaseInc() / 4), 14.0f); // 1.25 samples back

    // Delays alias modulo the ring.
    EXPECT_EQ(line.phaseOffset(line.size() / 44100.0), 0u);
    EXPECT_EQ(line.phaseOffset(std::nan("")), 0u);
}

// The offset rounds half away from zero and wraps into 32 bits, as std::round and a floored modulo do;
// offsets within one ring forwards take an inline path that must agree on every rounding case.
TEST(GamDelay, PhaseOffsetRoundsAndWrapsAsTheLibraryFormula)
{
    // 2^15 Hz and a power-of-two ring: seconds x rate x increment is exact, so each case lands as written.
    gam::Domain d(32768.0);
    gam::Delay<> line(1.0, 0.0);
    line.domain(d);
    const double scale = line.spu() * double(line.phaseInc());
    const auto libraryFormula = [](double u) -> std::uint32_t
    {
        double v = std::round(u);
        if (!std::isfinite(v))
            return 0;
        v -= std::floor(v / 4294967296.0) * 4294967296.0;
        return std::uint32_t(std::min(v, 4294967295.0));
    };
    const double half = 0.5, below = std::nextafter(0.5, 0.0), above = std::nextafter(0.5, 1.0);
    for (double whole : {0.0, 1.0, 2.0, 1000.0, 65535.0, 4294967294.0, 4294967295.0, 4294967296.0, 1e12})
        for (double u : {whole, whole + half, whole + below, whole + above, -whole, -whole - half,
                         -whole - below, whole + 0.999999, std::nextafter(whole, 1e300)})
            EXPECT_EQ(line.phaseOffset(u / scale), libraryFormula(u)) << "offset " << u;
    for (double u : {-0.0, 4294967295.5, std::nextafter(4294967295.5, 0.0), 1e300, -1e300})
        EXPECT_EQ(line.phaseOffset(u / scale), libraryFormula(u)) << "offset " << u;
}

TEST(GamDelay, RateChangesResizeAndKeepTheDelayInSeconds)
{
    gam::Domain d(44100.0);
    gam::Delay<> line(1.0, 0.01);
    line.domain(d);
    line(1.0f);
    d.spu(48000.0); // 65536 either way: contents kept
    EXPECT_EQ(line.size(), 65536u);
    EXPECT_EQ(line.delayPhase(), 480u * 65536u);
    d.spu(96000.0); // grows: zeroed
    EXPECT_EQ(line.size(), 131072u);
    for (std::uint32_t i = 0; i < line.size(); ++i)
        ASSERT_EQ(line.data()[i], 0.0f);
    EXPECT_EQ(impulseDelay(line, 1000), 960);

    // A line built on the master domain before its rate is known is re-sized later.
    gam::Delay<> early(20.0, 0.5);
    EXPECT_EQ(early.domain(), &gam::Domain::master());
    early.domain(d);
    EXPECT_EQ(early.size(), 2097152u);
}

TEST(GamDelay, CombAllPassAndDecay)
{
    gam::Domain d(44100.0);

    // Two all-pass sections in series: 0.71 x 0.71 at once, echoes at 4097 and 4487.
    gam::Comb<> a(0.0929025, 0.0929025, -0.71f, 0.71f), b(0.10174603, 0.10174603, -0.71f, 0.71f);
    a.domain(d);
    b.domain(d);
    std::vector<float> y(9000);
    for (int n = 0; n < 9000; ++n)
        y[n] = b(a(n == 0 ? 1.0f : 0.0f));
    EXPECT_NEAR(y[0], 0.5041f, 1e-6);
    for (int n : {4097, 4487})
        EXPECT_GT(std::abs(y[n]), 0.1f) << n;
    for (int n : {1, 100, 4096, 4488})
        EXPECT_EQ(y[n], 0.0f) << n;
    for (int n : {4098, 4486}) // the delays are a hair off whole samples
        EXPECT_LT(std::abs(y[n]), 1e-3f) << n;

    // ffd = -fbk has unit magnitude; ffd = fbk = 0 is a pure delay.
    gam::Comb<> ap(0.01, 57.0 / 44100.0, -0.5f, 0.5f); // whole samples: no interpolation loss
    ap.domain(d);
    for (double f : {100.0, 1234.0, 9000.0})
        EXPECT_NEAR(std::abs(gamtest::response([&](float x) { return ap(x); }, f, 44100.0)), 1.0, 2e-3) << f;
    gam::Comb<> pure(0.01, 100.0 / 44100.0);
    pure.domain(d);
    EXPECT_EQ(impulseDelay(pure, 200), 100);

    // decay(T): fbk = 0.001^(delay / T), sign of T; 0 for T = 0.
    gam::Comb<float, gam::ipl::Cubic> r(3.0, 1.0 / 220.0);
    r.domain(d);
    struct Case
    {
        float t, fbk;
    };
    for (const auto& c : {Case{1.0f, float(std::pow(0.001, 1.0 / 220.0))},
                          Case{-0.5f, -float(std::pow(0.001, 2.0 / 220.0))}, Case{0.0f, 0.0f}})
    {
        r.decay(c.t);
        EXPECT_FLOAT_EQ(r.fbk(), c.fbk) << c.t;
    }
}

TEST(GamDelay, EchoLoopsThroughItsOnePole)
{
    gam::Domain d(44100.0);
    gam::Echo<> e(0.1, 10.0 / 44100.0);
    e.domain(d);
    e.fbk(0.5f);
    e.damping(0.25f);
    std::vector<float> y(40);
    for (int n = 0; n < 40; ++n)
        y[n] = e(n == 0 ? 1.0f : 0.0f);
    // s = fbk d + c s is written with the input: 1 at 10, then 0.5 at 20, its
    // loop filter's tail 0.125 at 21, 0.03125 at 22, ...
    EXPECT_FLOAT_EQ(y[10], 1.0f);
    EXPECT_FLOAT_EQ(y[20], 0.5f);
    EXPECT_FLOAT_EQ(y[21], 0.125f);
    EXPECT_FLOAT_EQ(y[22], 0.03125f);
    e.decay(1.0f);
    EXPECT_FLOAT_EQ(e.fbk(), float(std::pow(0.001, 10.0 / 44100.0)));
    e.zero();
    for (int n = 0; n < 40; ++n)
        ASSERT_EQ(e(0.0f), 0.0f);
}

TEST(GamDelay, CubicReadsPassThroughSamplesAndFitQuadratics)
{
    std::vector<float> ring(16);
    for (int i = 0; i < 16; ++i)
        ring[i] = float(i * i) * 0.25f - float(i);
    for (std::uint32_t i : {2u, 5u, 11u})
        for (float f : {0.0f, 0.25f, 0.5f, 0.9f})
        {
            const float x = float(i) + f;
            EXPECT_NEAR(gam::ipl::Cubic::read(ring.data(), 15u, i, f), x * x * 0.25f - x, 1e-4) << x;
        }
    EXPECT_FLOAT_EQ(gam::ipl::Linear::read(ring.data(), 15u, 15u, 0.5f), (ring[15] + ring[0]) * 0.5f);
}

} // namespace
