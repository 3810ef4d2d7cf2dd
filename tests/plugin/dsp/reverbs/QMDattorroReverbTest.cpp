#include "plugin/dsp/DspTestSupport.h"
#include "dsp/reverbs/QMDattorroReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace
{

// Diffusion, damping and modulation off, the input unfiltered: each path through
// the plate is a single pulse.
void plain(QMDattorroReverb& r, float decay)
{
    r.setInputBandwidth(1.0f);
    r.setDamping(0.0f);
    r.setDecay(decay);
    r.setDiffusion(0.0f, 0.0f, 0.0f, 0.0f);
    r.setModulation(0.0f, 0.0f);
    r.reset();
}

// The pulses (sample -> value) of the first `length` samples of the impulse response.
std::map<int, float> pulses(QMDattorroReverb& r, int length, bool right)
{
    std::map<int, float> found;
    for (int n = 0; n < length; ++n)
    {
        float l = n == 0 ? 1.0f : 0.0f, rr = l;
        r.processStereo(l, rr);
        const float v = right ? rr : l;
        if (std::fabs(v) > 1e-3f)
            found[n] = v;
    }
    return found;
}

void expectPulses(const std::map<int, float>& got, const std::map<int, float>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [n, v] : want)
    {
        ASSERT_TRUE(got.count(n)) << "no pulse at " << n;
        EXPECT_NEAR(got.at(n), v, 1e-3f) << n;
    }
}

// Sample positions at 44.1 kHz: the input diffusers take 142 + 107 + 379 + 277
// samples plus one each (they read before they write), the modulated all-passes
// 672 + 1 and 908 + 1, the tank delays their length, the tank all-passes their
// length plus one; a tap at k samples adds k.
TEST(QMDattorroReverb, OnePassThroughThePlateReachesTheFourteenTaps)
{
    gam::Domain d(44100.0);
    const float a = 0.5f, g = 0.9f;
    auto r = std::make_unique<QMDattorroReverb>();
    r->setDomain(d);
    plain(*r, a);
    // Left: +R1@266, +R1@2974, -Rap@1913, +R2@1996, -L1@1990, -Lap@187, -L2@1066.
    const std::map<int, float> left{{2084, g},  {4792, g},      {7948, -g * a}, {10688, g * a},
                                    {3572, -g}, {6222, -g * a}, {8902, -g * a}};
    // Right: +L1@353, +L1@3627, -Lap@1228, +L2@2673, -R1@2111, -Rap@335, -R2@121.
    const std::map<int, float> right{{1935, g},  {5209, g},      {7263, -g * a}, {10509, g * a},
                                     {3929, -g}, {6370, -g * a}, {8813, -g * a}};
    // The tank feeds back from sample 11,557 on; up to there the pulses are all.
    expectPulses(pulses(*r, 11500, false), left);

    auto r2 = std::make_unique<QMDattorroReverb>();
    r2->setDomain(d);
    plain(*r2, a);
    expectPulses(pulses(*r2, 11500, true), right);
}

TEST(QMDattorroReverb, WithoutDecayTheTankHalvesAreNotReached)
{
    gam::Domain d(44100.0);
    auto r = std::make_unique<QMDattorroReverb>();
    r->setDomain(d);
    plain(*r, 0.0f);
    expectPulses(pulses(*r, 30000, false), {{2084, 0.9f}, {4792, 0.9f}, {3572, -0.9f}});
}

TEST(QMDattorroReverb, LengthsAreSecondsSoTheyDoubleAtTwiceTheRate)
{
    gam::Domain d(88200.0);
    auto r = std::make_unique<QMDattorroReverb>();
    r->setDomain(d);
    plain(*r, 0.0f);
    EXPECT_EQ(r->leftTankDelay1.getSize(), 3 * 88200);
    // 2 x (142 + 107 + 379 + 277 + 908 + 266) plus one sample per all-pass read.
    const auto got = pulses(*r, 5000, false);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.begin()->first, 4163);
}

TEST(QMDattorroReverb, MonoIsTheAverageOfTheStereoOutputs)
{
    gam::Domain d(48000.0);
    auto a = std::make_unique<QMDattorroReverb>();
    auto b = std::make_unique<QMDattorroReverb>();
    for (auto* r : {a.get(), b.get()})
    {
        r->setDomain(d);
        r->setInputBandwidth(0.7f);
        r->setDamping(0.4f);
        r->setDecay(0.8f);
        r->setDiffusion(0.75f, 0.625f, 0.7f, 0.5f);
        r->setModulation(1.5f, 16.0f);
    }
    bool differ = false;
    for (int n = 0; n < 48000; ++n)
    {
        const float x = n < 2000 ? std::sin(0.07f * float(n)) : 0.0f;
        float l = x, rr = x;
        a->processStereo(l, rr);
        ASSERT_EQ(b->processMono(x), (l + rr) * 0.5f) << n;
        differ = differ || l != rr;
    }
    EXPECT_TRUE(differ);
}

TEST(QMDattorroReverb, ClearEmptiesThePlateAsAFreshOneWouldBe)
{
    gam::Domain d(44100.0);
    auto used = std::make_unique<QMDattorroReverb>();
    auto fresh = std::make_unique<QMDattorroReverb>();
    for (auto* r : {used.get(), fresh.get()})
    {
        r->setDomain(d);
        r->setInputBandwidth(0.9f);
        r->setDamping(0.3f);
        r->setDecay(0.85f);
        r->setDiffusion(0.75f, 0.625f, 0.7f, 0.5f);
        r->reset();
    }
    for (int n = 0; n < 40000; ++n)
    {
        float l = std::sin(0.02f * float(n)), rr = std::cos(0.03f * float(n));
        used->processStereo(l, rr);
    }
    used->clear();
    for (int n = 0; n < 100000; ++n)
    {
        const float x = n < 300 ? std::sin(0.3f * float(n)) : 0.0f;
        float l1 = x, r1 = 0.5f * x, l2 = x, r2 = 0.5f * x;
        used->processStereo(l1, r1);
        fresh->processStereo(l2, r2);
        ASSERT_EQ(l1, l2) << n;
        ASSERT_EQ(r1, r2) << n;
    }
}

TEST(QMDattorroReverb, CoefficientsGlideFromZero)
{
    gam::Domain d(44100.0);
    auto r = std::make_unique<QMDattorroReverb>();
    r->setDomain(d);
    r->setDecay(0.5f);
    r->setInputBandwidth(0.25f);
    r->processMono(0.0f);
    EXPECT_GT(r->decay.current, 0.0f);
    EXPECT_LT(r->decay.current, 0.05f);
    EXPECT_EQ(r->bandwidth.target, 0.75f);
    for (int n = 0; n < 441; ++n)
        r->processMono(0.0f);
    EXPECT_NEAR(r->decay.current, 0.5f, 0.005f);
}

} // namespace
