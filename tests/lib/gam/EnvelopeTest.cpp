#include "gam/AD.h"
#include "gam/ADSR.h"
#include "gam/Seg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

template <class E> std::vector<float> run(E& e, int n)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (auto& x : v)
        x = e();
    return v;
}

TEST(GamEnvelope, LinearSegmentRampsOncePerPeriod)
{
    for (double rate : {44100.0, 48000.0})
    {
        gam::Domain d(rate);
        gam::Seg<> s(0.01f, 1.0f, 0.0f); // a crossfader's ramp: 1 -> 0 in 10 ms
        s.domain(d);
        EXPECT_FLOAT_EQ(s.phaseInc(), float(100.0 / rate));
        const int ticks = int(std::ceil(rate * 0.01));
        const auto v = run(s, ticks + 2);
        EXPECT_FLOAT_EQ(v[0], 1.0f); // the value before the advance
        EXPECT_NEAR(v[std::size_t(ticks / 2)], 0.5f, 2.0f / float(ticks));
        EXPECT_FALSE(v[std::size_t(ticks - 1)] == 0.0f);
        EXPECT_EQ(v[std::size_t(ticks)], 0.0f);
        EXPECT_TRUE(s.done());
        EXPECT_EQ(s(), 0.0f);

        s.retarget(1.0f); // from where it stands, a fresh ramp
        EXPECT_EQ(s.start(), 0.0f);
        s.phase(0.25f);
        EXPECT_FLOAT_EQ(s.value(), 0.25f);
        s.period(0.0); // no length: ends at the next call
        s();
        EXPECT_TRUE(s.done());

        d.spu(rate * 2.0);
        s.period(0.01);
        EXPECT_FLOAT_EQ(s.phaseInc(), float(50.0 / rate));
    }
}

TEST(GamEnvelope, CurvedSegmentsAndAttackDecay)
{
    gam::Domain d(44100.0);
    struct Case
    {
        double curve;
        float atHalf; // attack value half way, 0 -> 1
    };
    const Case cases[] = {
        {0.0, 0.5f},                                                    // practically straight
        {4.0, float((1.0 - std::exp(2.0)) / (1.0 - std::exp(4.0)))},    // slow start
        {-4.0, float((1.0 - std::exp(-2.0)) / (1.0 - std::exp(-4.0)))}, // fast start
        {1e-7, 0.5f},                                                   // moved to 1e-5 per tick
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.curve);
        gam::AD<> ad(0.01, 0.01, 1.0f, c.curve, c.curve);
        ad.domain(d);
        const auto v = run(ad, 900);
        EXPECT_EQ(v[0], 0.0f);
        EXPECT_NEAR(v[220], c.atHalf, 2e-3); // 220.5 of 441 ticks
        EXPECT_NEAR(v[441], 1.0f, 1e-6);     // the peak starts the decay
        EXPECT_NEAR(v[881], 0.0f, 0.02f);
        EXPECT_TRUE(ad.done());
        EXPECT_EQ(ad(), 0.0f);
    }

    // Restarting from the present output.
    gam::AD<> fade(0.01, 0.01);
    fade.domain(d);
    EXPECT_FALSE(fade.done()); // waits at its first segment until stepped
    run(fade, 600);            // part way down the decay
    const float now = fade.value();
    fade.retrigger();
    EXPECT_FLOAT_EQ(fade(), now);
    EXPECT_GT(fade(), now);
    fade.reset();
    EXPECT_EQ(fade(), 0.0f);
}

TEST(GamEnvelope, SustainHoldReleaseAndEditorShape)
{
    gam::Domain d(48000.0);
    gam::ADSR<> env(0.001, 0.001, 0.5f, 0.002);
    env.domain(d);
    auto v = run(env, 200); // 48 + 48 ticks, then the hold
    EXPECT_NEAR(v[48], 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(v[199], 0.5f);
    EXPECT_TRUE(env.sustained());
    env.release();
    v = run(env, 100);
    EXPECT_FLOAT_EQ(v[0], 0.5f);
    EXPECT_NEAR(v[48], 0.25f, 0.01f);
    EXPECT_TRUE(env.done());

    // Release during the attack runs the release from the present level.
    env.reset();
    run(env, 24);
    const float mid = env.value();
    env.release();
    EXPECT_FLOAT_EQ(env(), mid);
    EXPECT_EQ(env.stageIndex(), 2);

    // The editor's drawing copy: three equal segments spanning 100 ticks, no hold.
    gam::ADSR<> draw;
    draw.domain(d);
    const double q = 100.0 / 48000.0;
    draw.attack(q / 3.0);
    draw.decay(q / 3.0);
    draw.release(q / 3.0);
    draw.sustain(0.5f);
    draw.sustainPoint(3);
    draw.reset();
    v = run(draw, 102);
    EXPECT_NEAR(v[33], 0.99f, 0.02f);
    EXPECT_NEAR(v[34], 0.99f, 0.03f);
    EXPECT_NEAR(v[67], 0.5f, 0.02f);
    EXPECT_EQ(v[101], 0.0f);
    EXPECT_TRUE(draw.done());
}

} // namespace
