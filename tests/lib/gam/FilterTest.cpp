/*
 * Checks the filters against closed-form values: coefficients are compared with their formulas,
 * and gains are measured by running a sine through the filter with the helper response. Each
 * filter is built, attached to a domain and then called once per sample, and it has to follow a
 * rate change of that domain. Further tests feed noise, impulses or silence to filters at extreme
 * or changing tunings and bound the peak output.
 */
#include "GamTestUtil.h"
#include "gam/AllPass1.h"
#include "gam/Biquad.h"
#include "gam/BlockDC.h"
#include "gam/OnePole.h"
#include "gam/Reson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

using gamtest::response;
using gamtest::toDb;

TEST(GamFilter, BiquadDefaultsKeepHalfOverQ)
{
    gam::Domain d(44100.0);
    gam::Biquad<> b;
    b.domain(d);
    EXPECT_DOUBLE_EQ(b.freq(), 1000.0);
    EXPECT_NEAR(b.res(), 0.707, 1e-12);
    // The internal value is 0.5 / Q: 0.5 / 0.707 gives 0.70721, and the Q of 2 set below gives
    // 0.25.
    EXPECT_NEAR(b.resInternal(), 0.7072135785, 1e-9);
    EXPECT_EQ(b.type(), gam::LOW_PASS);
    b.res(2.0);
    EXPECT_DOUBLE_EQ(b.resInternal(), 0.25);
}

TEST(GamFilter, BiquadResponsesAtKnownFrequencies)
{
    struct Case
    {
        double rate;
        gam::FilterType type;
        double f0, q, probe, expectDb;
    };
    // About -3.01 dB.
    const double q707 = 20.0 * std::log10(0.707);
    const Case cases[] = {
        {44100, gam::LOW_PASS, 1000, 0.707, 1000, q707}, // |H(f0)| = Q
        {48000, gam::LOW_PASS, 1000, 0.707, 1000, q707},
        {44100, gam::LOW_PASS, 1000, 0.707, 20, 0.0}, // pass band
        {48000, gam::HIGH_PASS, 2000, 4.0, 2000, 20.0 * std::log10(4.0)},
        {44100, gam::HIGH_PASS, 100, 0.707, 10000, 0.0},
        {44100, gam::BAND_PASS_UNIT, 3000, 5.0, 3000, 0.0},
        {48000, gam::BAND_PASS_UNIT, 3000, 0.5, 3000, 0.0},
        {44100, gam::BAND_PASS_SKIRT, 3000, 5.0, 3000, 20.0 * std::log10(5.0)},
        {48000, gam::BAND_PASS_SKIRT, 500, 2.0, 500, 20.0 * std::log10(2.0)},
        {44100, gam::FilterType(9), 1000, 0.707, 1000, q707}, // unknown type: low-pass
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.rate << " type " << int(c.type) << " f0 " << c.f0 << " at " << c.probe);
        gam::Domain d(c.rate);
        gam::Biquad<> b(c.f0, c.q, c.type);
        b.domain(d);
        // The lambda captures the filter by reference, so its state carries over from the settling
        // run into the measured one.
        const double g = std::abs(response([&](float x) { return b(x); }, c.probe, c.rate));
        EXPECT_NEAR(toDb(g), c.expectDb, 0.15);
    }
}

TEST(GamFilter, BiquadRecomputesWhenTheRateChanges)
{
    gam::Domain d(44100.0), d88(88200.0);
    gam::Biquad<> b(1000.0, 2.0, gam::HIGH_PASS);
    b.domain(d);
    gam::Biquad<> ref(1000.0, 2.0, gam::HIGH_PASS);
    ref.domain(d88);
    // The two must differ before the change, or the comparison after it would prove nothing.
    EXPECT_NE(b.a1(), ref.a1());
    d.spu(88200.0);
    // Exact agreement with a filter set up at 88200 from the start shows that the coefficients are
    // derived afresh from the stored frequency and Q, not scaled by the ratio.
    for (auto [x, y] : {std::pair{b.a1(), ref.a1()},
                        {b.a2(), ref.a2()},
                        {b.b0(), ref.b0()},
                        {b.b1(), ref.b1()},
                        {b.b2(), ref.b2()}})
        EXPECT_DOUBLE_EQ(x, y);
}

TEST(GamFilter, BiquadStaysBoundedAtAndAboveNyquist)
{
    gam::Domain d(48000.0);
    // Nyquist is 24000 here, so the list has one value just below it, one on it, two above it and
    // a negative one.
    for (double f : {23990.0, 24000.0, 30000.0, 96000.0, -100.0})
        for (auto t : {gam::LOW_PASS, gam::HIGH_PASS, gam::BAND_PASS_UNIT, gam::BAND_PASS_SKIRT})
        {
            gam::Biquad<> b(f, 10.0, t);
            b.domain(d);
            std::uint32_t s = 1;
            float peak = 0.0f;
            for (int n = 0; n < 48000; ++n)
            {
                s = s * 1664525u + 1013904223u;
                // The top 24 bits divided by 2^23 span 0 up to 2, so the noise lies in [-1, 1).
                // The fixed seed gives each filter the same input.
                const float x = float(s >> 8) / 8388608.0f - 1.0f;
                peak = std::max(peak, std::abs(b(x)));
            }
            EXPECT_TRUE(std::isfinite(peak)) << f;
            EXPECT_LT(peak, 1000.0f) << f;
        }
}

TEST(GamFilter, OnePoleAllPassDcBlockerAndResonator)
{
    for (double rate : {44100.0, 48000.0})
    {
        SCOPED_TRACE(rate);
        gam::Domain d(rate);

        // One-pole: pole exp(-2 pi f / rate), unit DC gain, step response 1 - p^n.
        gam::OnePole<> lp;
        lp.domain(d);
        const float p = float(std::exp(-2.0 * M_PI * 1000.0 / rate));
        EXPECT_FLOAT_EQ(lp.pole(), p);
        float y = 0.0f;
        // Twenty steps of a unit input leave 1 - p^20; at 44100 p is about 0.867 and y about
        // 0.942.
        for (int n = 1; n <= 20; ++n)
            y = lp(1.0f);
        EXPECT_NEAR(y, 1.0 - std::pow(double(p), 20.0), 1e-5);
        lp.pole(-0.25f); // a pole set directly: gain 1 - |p|
        // Clears the output left by the step run, which would otherwise feed into the next sample.
        // From zero, an input of 1 gives 0.75, and the following 0 gives 0.75 * -0.25 = -0.1875.
        lp.zero();
        EXPECT_FLOAT_EQ(lp(1.0f), 0.75f);
        EXPECT_FLOAT_EQ(lp(0.0f), -0.1875f);

        // First-order all-pass: unit magnitude, -90 degrees at its frequency.
        gam::AllPass1<> ap(3000.0f);
        ap.domain(d);
        const auto h = response([&](float x) { return ap(x); }, 3000.0, rate);
        EXPECT_NEAR(std::abs(h), 1.0, 1e-3);
        EXPECT_NEAR(std::arg(h), -M_PI / 2.0, 2e-3);
        EXPECT_NEAR(std::abs(response([&](float x) { return ap(x); }, 200.0, rate)), 1.0, 1e-3);
        // At 44100, t is about 0.217 and the coefficient about -0.643.
        const double t = std::tan(M_PI * 3000.0 / rate);
        EXPECT_FLOAT_EQ(ap.coef(), float((t - 1.0) / (t + 1.0)));

        // DC blocker: c = exp(-pi 35 / rate); a constant decays by c each sample.
        gam::BlockDC<> dc;
        dc.domain(d);
        const float c = float(std::exp(-M_PI * 35.0 / rate));
        EXPECT_FLOAT_EQ(dc.coef(), c);
        // These three calls need a fresh blocker: they read 1, c and c squared in turn.
        EXPECT_FLOAT_EQ(dc(1.0f), 1.0f);
        EXPECT_NEAR(dc(1.0f), c, 1e-6);
        EXPECT_NEAR(dc(1.0f), c * c, 1e-6);
        float last = 0.0f;
        // One second of constant input shrinks the output by exp(-35 pi), far below the limit.
        for (int n = 0; n < int(rate); ++n)
            last = dc(1.0f);
        EXPECT_LT(std::abs(last), 1e-6f);

        // Resonator: exactly 0 dB at its centre; about -3 dB half a bandwidth away.
        gam::Reson<> rs(1000.0f, 100.0f);
        rs.domain(d);
        EXPECT_NEAR(toDb(std::abs(response([&](float x) { return rs(x); }, 1000.0, rate))), 0.0, 0.02);
        EXPECT_NEAR(toDb(std::abs(response([&](float x) { return rs(x); }, 1050.0, rate))), -3.0, 0.3);
        rs.set(5000.0f, 20.0f);
        // A 20 Hz band settles about five times more slowly than a 100 Hz one, so the run-in is
        // raised from the default 20000 samples to 60000.
        EXPECT_NEAR(toDb(std::abs(response([&](float x) { return rs(x); }, 5000.0, rate, 60000))), 0.0, 0.05);
    }
}

// A resonator ringing at one tuning and retuned, or moved to another rate, rings on at the amplitude it
// had: a direct-form state read under new coefficients would ring up to sin(w before) / sin(w after) louder.
TEST(GamFilter, ResonKeepsTheAmplitudeOfItsRingAcrossARetune)
{
    struct Case
    {
        const char* name;
        double rate;
        float from, to;
        double newRate;
    };
    const Case cases[] = {{"18 kHz down to 60 Hz", 192000.0, 18000.0f, 60.0f, 192000.0},
                          {"60 Hz up to 18 kHz", 192000.0, 60.0f, 18000.0f, 192000.0},
                          {"1 kHz down to 100 Hz", 44100.0, 1000.0f, 100.0f, 44100.0},
                          {"18 kHz at 44.1 kHz, then 192 kHz", 44100.0, 18000.0f, 18000.0f, 192000.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        gam::Domain d(c.rate);
        gam::Reson<> rs(c.from, 100.0f);
        rs.domain(d);
        // Drive it at its centre until it rings at about unit amplitude, then let it ring alone.
        const double w = 2.0 * M_PI * c.from / c.rate;
        float before = 0.0f;
        // A fifth of a second is ample for a 100 Hz bandwidth: the build-up error falls as exp(-pi
        // * 100 * 0.2), or exp(-63).
        const int settle = int(c.rate * 0.2);
        for (int n = 0; n < settle; ++n)
        {
            const float y = rs(float(std::sin(w * n)));
            // Takes the peak over roughly the last cycle only, for example the final 3200 samples
            // or so for 60 Hz at 192000.
            if (n > settle - int(c.rate / c.from) - 2)
                before = std::max(before, std::fabs(y));
        }
        ASSERT_NEAR(before, 1.0f, 0.05f);
        rs.freq(c.to);
        // In the first three cases the rate stays the same and only the retune counts; the last
        // keeps the frequency and changes the rate.
        d.spu(c.newRate);
        float after = 0.0f;
        // One cycle of the new tuning, with silence as input, so what comes out is the stored ring
        // alone.
        for (int n = 0; n < int(c.newRate / c.to) + 2; ++n)
            after = std::max(after, std::fabs(rs(0.0f)));
        EXPECT_LE(after, before * 1.01f);
        // The bound is loose because the ring decays while it is being measured: at 60 Hz a 100 Hz
        // bandwidth takes it down to about 0.27 within a quarter of a cycle.
        EXPECT_GT(after, before * 0.1f) << "the ring goes on";
    }
}

// Impulses through a resonator retuned at random every 32 samples, at the highest rate (the weakest
// damping per sample): the ring stays near the level one tuning gives.
TEST(GamFilter, ResonRetunedAtRandomStaysBounded)
{
    gam::Domain d(192000.0);
    gam::Reson<> rs(1000.0f, 100.0f);
    rs.domain(d);
    std::uint32_t state = 34u;
    const auto draw = [&]
    {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    float peak = 0.0f;
    for (int n = 0; n < 2000000; ++n)
    {
        // Multiplying two draws favours low frequencies while still covering 60 to 18000 Hz. Over
        // the whole run this makes 62500 retunings.
        if (n % 32 == 0)
            rs.freq(60.0f + 17940.0f * draw() * draw());
        // About one sample in ten is an impulse, of either sign with equal chance. The second draw
        // happens only for an impulse, so the sequence depends on the order of these calls.
        const float x = draw() < 0.1f ? (draw() < 0.5f ? -1.0f : 1.0f) : 0.0f;
        peak = std::max(peak, std::fabs(rs(x)));
    }
    EXPECT_LT(peak, 4.0f);
}

// Both filters must recompute from their frequency or width in Hz, so the expected values use the
// new rate only.
TEST(GamFilter, OnePoleAndBlockDcFollowTheDomain)
{
    gam::Domain d(44100.0);
    gam::OnePole<> lp(1000.0f);
    gam::BlockDC<> dc;
    lp.domain(d);
    dc.domain(d);
    d.spu(96000.0);
    EXPECT_FLOAT_EQ(lp.pole(), float(std::exp(-2.0 * M_PI * 1000.0 / 96000.0)));
    EXPECT_FLOAT_EQ(dc.coef(), float(std::exp(-M_PI * 35.0 / 96000.0)));
}

} // namespace
