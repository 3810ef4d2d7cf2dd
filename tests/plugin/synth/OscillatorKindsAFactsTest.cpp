// Exact facts of the simple and FM kinds, measured from their output: levels, ramps and partials.
#include "OscillatorKindsASupport.h"
#include "SynthTestSupport.h"

#include "synth/OscGenerators.h"
#include "synth/QMOscFM.h"
#include "synth/QMOscFMThree.h"
#include "synth/QMOscFMTwo.h"
#include "synth/QMOscSimpleSaw.h"
#include "synth/QMOscSimpleSine.h"
#include "synth/QMOscSimpleSquare.h"
#include "synth/QMOscSimpleTri.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

using kindtest::Controls;
using kindtest::rate;
using kindtest::Rig;
constexpr double f0 = kindtest::baseHz;
constexpr int settle = 22050;
// 0.2 s: every component measured below (multiples of 30 Hz and of 105 Hz) completes whole cycles.
constexpr int length = 8820;

double amp(const std::vector<float>& x, double hz)
{
    return synthtest::amplitudeAt(x, hz, rate);
}

// At SUB ratio 1 a simple kind is its main generator alone once the switch has closed: sample for sample,
// not the sum of two equal generators.
template <class Kind, class Generator> void expectMainAloneAtRatioOne()
{
    Rig<Kind> rig({1.0f, 0.5f, 0.5f, 0.5f});
    Generator reference;
    reference.domain(rig.domain);
    oscgen::setFrequency(reference, kindtest::baseHz);
    oscgen::setPhase(reference, 0.0f);
    rig.osc.updatePitch();
    // The fresh switch ramps out of the mean for 10 ms: 441 samples at this rate.
    for (int n = 0; n < 441; ++n)
    {
        rig.osc.tick();
        oscgen::tick(reference);
    }
    for (int n = 0; n < 2000; ++n)
        ASSERT_EQ(rig.osc.tick(), oscgen::tick(reference)) << typeid(Kind).name() << " sample " << n;
}

TEST(SimpleKinds, RatioOnePlaysTheMainGeneratorAlone)
{
    expectMainAloneAtRatioOne<QMOscSimpleSine, gam::Sine<>>();
    expectMainAloneAtRatioOne<QMOscSimpleTri, gam::DWO<>>();
    expectMainAloneAtRatioOne<QMOscSimpleSaw, QMGamSaw>();
    expectMainAloneAtRatioOne<QMOscSimpleSquare, QMGamSquare>();
}

TEST(SimpleKinds, AnotherRatioRampsToTheMeanInTenMilliseconds)
{
    Rig<QMOscSimpleSine> rig({1.0f, 0.5f, 0.5f, 0.5f});
    kindtest::render(rig.osc, false, 1000, 0);
    rig.osc.subRatio = 0.5f;
    rig.osc.updatePitch();
    for (int n = 0; n < 430; ++n)
        rig.osc.tick();
    EXPECT_TRUE(rig.osc.subSwitch.isRamping());
    for (int n = 0; n < 12; ++n)
        rig.osc.tick();
    EXPECT_FALSE(rig.osc.subSwitch.isRamping());

    const auto out = kindtest::render(rig.osc, false, length, 0);
    EXPECT_NEAR(amp(out.left, f0), 0.5, 1e-3);
    EXPECT_NEAR(amp(out.left, f0 / 2), 0.5, 1e-3);
}

// The phase of the component at hz relative to the carrier at 420 Hz.
double relativePhase(const std::vector<float>& x, double hz)
{
    const auto at = [&](double f)
    {
        const double w = 2.0 * M_PI * f / rate;
        std::complex<double> acc = 0.0;
        for (size_t n = 0; n < x.size(); ++n)
            acc +=
                static_cast<double>(x[n]) * std::exp(std::complex<double>(0.0, -w * static_cast<double>(n)));
        return acc;
    };
    return std::arg(at(hz) / at(f0));
}

// Frequency modulation by a pure sine at q times the carrier with index b puts |J_n(b)| at |1 + n q| f.
struct FmCase
{
    const char* name;
    std::function<std::unique_ptr<QMOscBase>()> make;
    Controls controls;
    double ratio, index;
};

template <class Kind> std::unique_ptr<QMOscBase> makeKind()
{
    return std::make_unique<Kind>();
}

const FmCase fmCases[] = {
    // 2-Op: index 8 x INDEX x f / modulator frequency.
    {"FM", makeKind<QMOscFM>, {3.0f, 0.1f, 0.0f, 0.0f}, 3.0, 0.8 / 3.0},
    // 3-Op: operator 2 at f x ratio, operator 3 at f / ratio, depths 8 x P^2.
    {"FMTwo 2>1", makeKind<QMOscFMTwo>, {3.0f, 0.3f, 0.0f, 0.0f}, 3.0, 0.72 / 3.0},
    {"FMTwo 3>1", makeKind<QMOscFMTwo>, {1.0f / 3.0f, 0.0f, 0.3f, 0.0f}, 3.0, 0.72 / 3.0},
    // 4-Op: BLEND 0 is pair A (modulator at f x ratio), BLEND 1 pair B (modulator at f / ratio).
    {"FMThree A", makeKind<QMOscFMThree>, {3.0f, 0.3f, 0.0f, 0.0f}, 3.0, 0.72 / 3.0},
    {"FMThree B", makeKind<QMOscFMThree>, {1.0f / 3.0f, 0.3f, 1.0f, 0.0f}, 3.0, 0.72 / 3.0},
};

TEST(FmKinds, PartialsFollowTheBesselAmplitudesOfTheirRatio)
{
    for (const auto& c : fmCases)
        for (const bool stereo : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (stereo ? " stereo" : " mono"));
            gam::Domain domain(rate);
            const auto osc = c.make();
            osc->setDomain(domain);
            kindtest::applyControls(*osc, c.controls);
            osc->setPhase(0.0f);
            const auto out = kindtest::render(*osc, stereo, length, settle);
            // The right carriers take the inverted modulation: the same magnitudes.
            for (const auto* x : {&out.left, &out.right})
            {
                for (int n = -2; n <= 2; ++n)
                {
                    const double hz = std::fabs(1.0 + n * c.ratio) * f0;
                    EXPECT_NEAR(amp(*x, hz), std::fabs(std::cyl_bessel_j(n < 0 ? -n : n, c.index)), 2e-3)
                        << "partial at " << hz << " Hz";
                }
                // With ratio 3 no partial lands on a multiple of 3f.
                EXPECT_LT(amp(*x, 3.0 * f0), 1e-3);
                EXPECT_LT(amp(*x, 6.0 * f0), 1e-3);
            }
            if (!stereo)
                continue;
            // The right carrier takes the inverted modulation, J_n(-b) = (-1)^n J_n(b): relative to its
            // carrier, the first upper sideband is opposite in phase to the left one, the second the same.
            for (const int n : {1, 2})
            {
                const double hz = (1.0 + n * c.ratio) * f0;
                const double turn = relativePhase(out.right, hz) - relativePhase(out.left, hz);
                EXPECT_NEAR(std::fabs(std::remainder(turn, 2.0 * M_PI)), n == 1 ? M_PI : 0.0, 0.05)
                    << "sideband " << n;
            }
        }
}

TEST(FmKinds, CarrierFeedbackAddsHarmonicsAndKeepsThePitch)
{
    for (const float feedback : {0.0f, 1.0f})
    {
        SCOPED_TRACE(feedback);
        Rig<QMOscFM> rig({1.0f, 0.0f, 0.0f, feedback});
        const auto out = kindtest::render(rig.osc, false, length, settle);
        EXPECT_LT(kindtest::periodicityError(out.left, 105, 4096), 0.01);
        if (feedback == 0.0f)
            EXPECT_LT(amp(out.left, 2 * f0), 1e-3);
        else
            EXPECT_GT(amp(out.left, 2 * f0), 0.02);
    }
}

// A phase reset realigns every operator and clears the feedback, so a note restarts identically.
TEST(FmKinds, PhaseResetRestartsExactly)
{
    const std::pair<const char*, std::function<std::unique_ptr<QMOscBase>()>> kinds[] = {
        {"FM", makeKind<QMOscFM>}, {"FMTwo", makeKind<QMOscFMTwo>}, {"FMThree", makeKind<QMOscFMThree>}};
    for (const auto& [name, make] : kinds)
        for (const bool stereo : {false, true})
        {
            SCOPED_TRACE(std::string(name) + (stereo ? " stereo" : " mono"));
            gam::Domain domain(rate);
            const auto osc = make();
            osc->setDomain(domain);
            kindtest::applyControls(*osc, {0.5f, 0.7f, 0.0f, 0.8f});
            kindtest::render(*osc, stereo, 1000, 0);
            osc->setPhase(0.3f);
            const auto first = kindtest::render(*osc, stereo, 1000, 0);
            osc->setPhase(0.3f);
            const auto second = kindtest::render(*osc, stereo, 1000, 0);
            EXPECT_EQ(first.left, second.left);
            EXPECT_EQ(first.right, second.right);
        }
}

TEST(FmKinds, CrossModulationIsHeardOnlyThroughPairB)
{
    const auto renderWith = [](float blend, float crossFm)
    {
        Rig<QMOscFMThree> rig({2.0f, 0.5f, blend, crossFm});
        return kindtest::render(rig.osc, true, 2000, settle);
    };
    const auto plain = renderWith(0.0f, 0.0f);
    const auto crossed = renderWith(0.0f, 1.0f);
    EXPECT_EQ(plain.left, crossed.left);
    EXPECT_EQ(plain.right, crossed.right);
    EXPECT_NE(renderWith(1.0f, 0.0f).left, renderWith(1.0f, 1.0f).left);
}

} // namespace
