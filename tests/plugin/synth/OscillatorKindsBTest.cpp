// Every kind of the Classic (Ringo, Wavefold, Harmonic), Granular, Experimental and Noise groups that is
// not a stack or FM kind, driven as a unison section drives it: defaults, control extremes and pitch
// extremes, mono and stereo, with the fundamental measured where the kind has one.
#include "OscillatorKindsBSupport.h"
#include "support/AllocationCounter.h"
#include "synth/QMNoiseColor.h"
#include "synth/QMNoiseCrackle.h"
#include "synth/QMNoiseDust.h"
#include "synth/QMOscBentSquare.h"
#include "synth/QMOscChaos.h"
#include "synth/QMOscCircuitBent.h"
#include "synth/QMOscHarmonic.h"
#include "synth/QMOscPulsar.h"
#include "synth/QMOscSumSyn.h"
#include "synth/QMOscTripleRing.h"
#include "synth/QMOscVOSIM.h"
#include "synth/QMOscWavefold.h"

#include "gam/RNGLinCon.h"
#include "gam/SeedSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

using kindtest::Controls;

namespace
{

struct Kind
{
    const char* name;
    std::function<std::unique_ptr<QMOscBase>()> make;
    // No sample may exceed this in magnitude at settled controls.
    float bound;
    // Nor this under automation.
    float automationBound = bound;
};

template <class T> std::unique_ptr<QMOscBase> make()
{
    return std::make_unique<T>();
}

// Bounds: most kinds end in a sine, a product of sines or a clipped shaper. Harmonic's saw integrates with
// a leak, so its low notes swing up to about 1.8. Dust's resonated grains are held to a fixed level at high
// density. Held noise steps of up to 2 ring a little past 2 through the high-pass, and a little further
// while the cutoff jumps. Noise's and Crackle's filters keep their states at the input's level however
// their cutoffs move: their bounds hold under automation too.
const Kind kinds[] = {
    {"Ringo", make<QMOscTripleRing>, 1.001f},
    {"Wavefold", make<QMOscWavefold>, 1.001f},
    {"Harmonic", make<QMOscHarmonic>, 2.5f},
    {"VOSIM", make<QMOscVOSIM>, 1.001f},
    {"Pulsar", make<QMOscPulsar>, 1.001f},
    {"SumSyn", make<QMOscSumSyn>, 1.001f},
    {"Chaos", make<QMOscChaos>, 1.001f},
    {"Circuit Bent", make<QMOscCircuitBent>, 1.001f},
    {"XOR Squares", make<QMOscBentSquare>, 0.5f},
    {"Noise", make<QMNoiseColor>, 2.0f, 4.0f},
    {"Dust", make<QMNoiseDust>, 3.0f},
    {"Crackle", make<QMNoiseCrackle>, 8.0f},
};

struct Setting
{
    const char* name;
    float hz;
    Controls controls;
};

// The parameter defaults (SUB ratio 1, P1-P3 at 0.5), every control at each end, and the ends of the pitch
// range with the SUB ratio at its own ends (two octaves either way).
const Setting settings[] = {
    {"defaults", 440.0f, {1.0f, 0.5f, 0.5f, 0.5f}},
    {"all low", 440.0f, {0.25f, 0.0f, 0.0f, 0.0f}},
    {"all high", 440.0f, {4.0f, 1.0f, 1.0f, 1.0f}},
    {"P1 high only", 440.0f, {0.25f, 1.0f, 0.0f, 0.0f}},
    {"P2 high only", 440.0f, {4.0f, 0.0f, 1.0f, 0.0f}},
    {"P3 high only", 440.0f, {0.25f, 0.0f, 0.0f, 1.0f}},
    {"top pitch", 20000.0f, {4.0f, 1.0f, 1.0f, 1.0f}},
    {"top pitch, low controls", 20000.0f, {4.0f, 0.0f, 0.0f, 0.0f}},
    {"bottom pitch", 1.0f, {0.25f, 0.0f, 1.0f, 0.0f}},
};

const Kind& kindNamed(const std::string& name)
{
    for (const auto& k : kinds)
        if (name == k.name)
            return k;
    throw std::invalid_argument(name);
}

class KindSettingTest : public ::testing::TestWithParam<std::tuple<int, bool>>
{
};

TEST_P(KindSettingTest, RendersFiniteNormalBoundedOutputAtEverySetting)
{
    const auto& kind = kinds[std::get<0>(GetParam())];
    const bool stereo = std::get<1>(GetParam());
    gam::Domain domain(kindtest::rate);
    // The noise kinds' peaks depend on their draws; fixed seeds make every run hear the same ones.
    std::uint32_t seed = 1;
    for (const auto& s : settings)
    {
        SCOPED_TRACE(s.name);
        gam::SeedSequence seeds(seed++);
        const gam::SeedSequence::Scope seeding(seeds);
        auto osc = kind.make();
        osc->setDomain(domain);
        kindtest::start(*osc, s.hz, s.controls, stereo);
        kindtest::Render r;
        r.left.reserve(24000);
        r.right.reserve(24000);
        {
            ScopedAllocationCounter counter;
            for (int n = 0; n < 24000; ++n)
            {
                if (n % kindtest::updateInterval == 0)
                    kindtest::applyControls(*osc, s.hz, s.controls, stereo);
                const auto f = stereo ? osc->tickStereo() : StereoFrame{osc->tick(), 0.0f};
                r.left.push_back(f.left);
                r.right.push_back(stereo ? f.right : f.left);
            }
            EXPECT_EQ(counter.allocations(), 0u);
        }
        EXPECT_TRUE(kindtest::allNormal(r.left));
        EXPECT_TRUE(kindtest::allNormal(r.right));
        EXPECT_LE(kindtest::peak(r.left), kind.bound);
        EXPECT_LE(kindtest::peak(r.right), kind.bound);
        if (std::string(s.name) == "defaults")
        {
            // The placeholders were silent: every kind sounds at its defaults.
            EXPECT_GT(kindtest::rms(r.left), 0.001);
            EXPECT_GT(kindtest::rms(r.right), 0.001);
        }
    }
}

std::string kindSettingName(const ::testing::TestParamInfo<std::tuple<int, bool>>& info)
{
    std::string name = kinds[std::get<0>(info.param)].name;
    std::erase(name, ' ');
    return name + (std::get<1>(info.param) ? "Stereo" : "Mono");
}

INSTANTIATE_TEST_SUITE_P(OscillatorKindsB, KindSettingTest,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kinds))),
                                            ::testing::Bool()),
                         kindSettingName);

struct PitchCase
{
    const char* kind;
    Controls controls;
    // The expected fundamental as a multiple of the main frequency: mono, then stereo left and right.
    double mono, left, right;
};

// At 480 Hz and 48 kHz every period is a whole number of samples. Why each ratio holds:
//  Ringo: a third sine at half the frequency flips sign each main cycle, which the digital product
//   follows and the diode rings do not, so the mix repeats every second cycle. With SINE 2 an octave up and
//   SINE 3 at the main frequency, the pure product sin^2(x) sin(2x) repeats twice a cycle, until the stereo
//   panning by the third sine breaks the symmetry.
//  Harmonic: partials at f (1 + k r) share the fundamental f r; at BLEND 1 only the saws sound, the left
//   at the SUB frequency and the right at the main one.
//  VOSIM: the envelope runs at half the frequency.
//  Pulsar: with no chance of silence and no mask, every window at the SUB frequency sounds.
//  Chaos: without chaos, two steady sines.
//  Circuit Bent: BLEND at 0 holds every second sample, but the sines run on every sample, so the hold lowers
//   the sample rate and keeps the pitch.
//  XOR Squares: the SUB pulse at half the frequency flips the XOR every main cycle; S.RATE 1 holds nothing.
const PitchCase pitchCases[] = {
    {"Ringo", {1.0f, 0.5f, 0.5f, 0.5f}, 0.5, 0.5, 0.5},
    {"Ringo", {2.0f, 1.0f, 0.0f, 0.5f}, 2.0, 1.0, 1.0},
    {"Wavefold", {1.0f, 0.5f, 0.5f, 0.5f}, 1.0, 1.0, 1.0},
    {"Wavefold", {0.5f, 1.0f, 0.8f, 0.3f}, 0.5, 0.5, 0.5},
    {"Harmonic", {1.0f, 0.5f, 0.5f, 0.5f}, 1.0, 1.0, 1.0},
    {"Harmonic", {0.5f, 0.5f, 0.0f, 0.5f}, 0.5, 0.5, 0.5},
    {"Harmonic", {0.5f, 0.5f, 1.0f, 0.0f}, 0.5, 0.5, 1.0},
    {"VOSIM", {1.0f, 0.5f, 0.5f, 0.5f}, 0.5, 0.5, 0.5},
    {"VOSIM", {0.5f, 0.0f, 1.0f, 0.0f}, 0.5, 0.5, 0.5},
    {"Pulsar", {1.0f, 0.5f, 0.0f, 0.0f}, 1.0, 1.0, 1.0},
    {"Pulsar", {0.5f, 0.3f, 0.0f, 0.0f}, 0.5, 0.5, 0.5},
    {"SumSyn", {1.0f, 0.5f, 0.5f, 0.5f}, 1.0, 1.0, 1.0},
    {"SumSyn", {0.5f, 1.0f, 0.5f, 0.0f}, 0.5, 0.5, 0.5},
    {"Chaos", {1.0f, 0.0f, 0.5f, 0.0f}, 1.0, 1.0, 1.0},
    {"Chaos", {0.5f, 0.0f, 0.8f, 0.0f}, 0.5, 0.5, 0.5},
    {"Circuit Bent", {1.0f, 0.0f, 0.5f, 0.5f}, 1.0, 1.0, 1.0},
    {"XOR Squares", {0.5f, 1.0f, 0.25f, 0.5f}, 0.5, 0.5, 0.5},
};

TEST(OscillatorKindsB, PlaysTheExpectedFundamental)
{
    constexpr float hz = 480.0f;
    gam::Domain domain(kindtest::rate);
    for (const auto& c : pitchCases)
        for (const bool stereo : {false, true})
        {
            SCOPED_TRACE(std::string(c.kind) + (stereo ? " stereo" : " mono") + " sub " +
                         std::to_string(c.controls.sub) + " P " + std::to_string(c.controls.p1) + " " +
                         std::to_string(c.controls.p2) + " " + std::to_string(c.controls.p3));
            auto osc = kindNamed(c.kind).make();
            osc->setDomain(domain);
            kindtest::start(*osc, hz, c.controls, stereo);
            const auto r = kindtest::render(*osc, hz, c.controls, stereo, 8000, 4800);
            const double left = hz * (stereo ? c.left : c.mono);
            const double right = hz * (stereo ? c.right : c.mono);
            EXPECT_NEAR(kindtest::measureFundamental(r.left, kindtest::rate, 900), left, left * 0.01);
            EXPECT_NEAR(kindtest::measureFundamental(r.right, kindtest::rate, 900), right, right * 0.01);
        }
}

// Random automation as a voice delivers it: control targets jump at random and reach the kind through
// the section's 0.01 s smoothers, the pitch bends and glides and jumps at note starts, which also switch
// between mono and stereo. The output stays finite and bounded and nothing allocates.
TEST(OscillatorKindsB, SurvivesRandomAutomation)
{
    // One step per update of the section's 0.01 s smoothers: 4.8 updates at 48 kHz.
    const float smoothing = std::exp(std::log(0.01f) / 4.8f);
    gam::Domain domain(kindtest::rate);
    gam::RNGLinCon rng(12345u);
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        auto osc = kind.make();
        osc->setDomain(domain);
        Controls c, target;
        float hz = 440.0f;
        bool stereo = false;
        kindtest::start(*osc, hz, c, stereo);
        float worst = 0.0f;
        bool finite = true;
        ScopedAllocationCounter counter;
        for (int n = 1; n < 480000; ++n)
        {
            if (n % kindtest::updateInterval == 0)
            {
                if (rng.uniform() < 0.02f)
                    target = {0.25f * std::exp2(rng.uniform() * 4.0f), rng.uniform(), rng.uniform(),
                              rng.uniform()};
                c.sub = target.sub + (c.sub - target.sub) * smoothing;
                c.p1 = target.p1 + (c.p1 - target.p1) * smoothing;
                c.p2 = target.p2 + (c.p2 - target.p2) * smoothing;
                c.p3 = target.p3 + (c.p3 - target.p3) * smoothing;
                if (rng.uniform() < 0.005f)
                {
                    hz = std::exp(rng.uniform() * std::log(20000.0f));
                    stereo = rng.uniform() < 0.5f;
                    kindtest::start(*osc, hz, c, stereo);
                }
                else
                {
                    hz = std::clamp(hz * std::exp2(rng.uniformS() * 0.01f), 1.0f, 20000.0f);
                    kindtest::applyControls(*osc, hz, c, stereo);
                }
            }
            const auto f = stereo ? osc->tickStereo() : StereoFrame{osc->tick(), 0.0f};
            finite = finite && std::isfinite(f.left) && std::isfinite(f.right) &&
                     std::fpclassify(f.left) != FP_SUBNORMAL && std::fpclassify(f.right) != FP_SUBNORMAL;
            worst = std::max({worst, std::fabs(f.left), std::fabs(f.right)});
        }
        EXPECT_EQ(counter.allocations(), 0u);
        EXPECT_TRUE(finite);
        EXPECT_LE(worst, kind.automationBound);
    }
}

} // namespace
