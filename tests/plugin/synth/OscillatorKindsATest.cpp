// Every simple, FM, swarm, Smokestack, Subliminal and Superliminal kind at its default controls and at the
// control extremes, mono and stereo: finite, bounded, and at the fundamental the controls call for.
#include "OscillatorKindsASupport.h"

#include "support/AllocationCounter.h"
#include "synth/QMOscFM.h"
#include "synth/QMOscFMThree.h"
#include "synth/QMOscFMTwo.h"
#include "synth/QMOscSimpleSaw.h"
#include "synth/QMOscSimpleSine.h"
#include "synth/QMOscSimpleSquare.h"
#include "synth/QMOscSimpleTri.h"
#include "synth/QMOscSquarestack.h"
#include "synth/QMOscSubliminal.h"
#include "synth/QMOscSuperliminal.h"
#include "synth/QMOscSupersaw.h"
#include "synth/QMOscSupersine.h"
#include "synth/QMOscSupersquare.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

namespace
{

using kindtest::Controls;

// Defaults, then the four corners of SUB (two octaves down or up) against P1-P3 all at 0 or all at 1.
const std::array<Controls, 5> controlSets = {{
    {1.0f, 0.5f, 0.5f, 0.5f},
    {0.25f, 0.0f, 0.0f, 0.0f},
    {4.0f, 1.0f, 1.0f, 1.0f},
    {0.25f, 1.0f, 1.0f, 1.0f},
    {4.0f, 0.0f, 0.0f, 0.0f},
}};

constexpr double silent = 0.0;
// Reflected FM: the carrier's mean frequency leaves the harmonic series, so there is no fundamental.
constexpr double inharmonic = -1.0;

struct KindCase
{
    const char* name;
    std::function<std::unique_ptr<QMOscBase>()> make;
    // Per control set, at 420 Hz and 44.1 kHz: the fundamental in Hz, `silent` or `inharmonic`.
    std::array<double, 5> fundamental;
    // The largest output the kind can make: a swarm in phase sums to twice its divisor, a split adds up
    // to 1 to a shaped sample, and Superliminal's stereo swarm weighs its voices up to twice over.
    float peak;
};

// Swarm phases are drawn from a clock-seeded generator; a fixed seed keeps the periodicity margins repeatable.
template <class Kind> std::unique_ptr<QMOscBase> makeKind()
{
    auto osc = std::make_unique<Kind>();
    if constexpr (requires { osc->phaseRandom.seed(1u); })
        osc->phaseRandom.seed(20261215u);
    return osc;
}

// Swarm kinds at the defaults: 4 pairs 420 / 64 Hz apart; with OSCS and DEPTH at 1, 7 pairs 30 Hz apart.
// Superliminal at the defaults: main swarm steps of 26.25 Hz, SUB swarm steps of 13.125 Hz.
const KindCase kindCases[] = {
    {"SimpleSine", makeKind<QMOscSimpleSine>, {420, 105, 420, 105, 420}, 1.01f},
    {"SimpleTri", makeKind<QMOscSimpleTri>, {420, 105, 420, 105, 420}, 1.01f},
    {"SimpleSaw", makeKind<QMOscSimpleSaw>, {420, 105, 420, 105, 420}, 0.8f},
    {"SimpleSquare", makeKind<QMOscSimpleSquare>, {420, 105, 420, 105, 420}, 0.8f},
    {"FM", makeKind<QMOscFM>, {inharmonic, 420, inharmonic, inharmonic, 420}, 1.01f},
    {"FMTwo", makeKind<QMOscFMTwo>, {inharmonic, 420, inharmonic, inharmonic, 420}, 1.01f},
    {"FMThree", makeKind<QMOscFMThree>, {inharmonic, 420, inharmonic, inharmonic, 420}, 1.01f},
    {"Supersine", makeKind<QMOscSupersine>, {6.5625, 105, 30, 30, 420}, 2.05f},
    {"Supersaw", makeKind<QMOscSupersaw>, {6.5625, 105, 30, 30, 420}, 2.05f},
    {"Supersquare", makeKind<QMOscSupersquare>, {6.5625, 105, 30, 30, 420}, 2.05f},
    {"Smokestack", makeKind<QMOscSquarestack>, {420, silent, silent, silent, silent}, 1.3f},
    {"Subliminal", makeKind<QMOscSubliminal>, {420, 420, 420, 105, 420}, 2.05f},
    {"Superliminal", makeKind<QMOscSuperliminal>, {13.125, 420, 105, 26.25, 420}, 3.05f},
};

constexpr int settleSamples = 22050;
constexpr size_t window = 8192;
constexpr size_t longestPeriod = 6720;

void checkFundamental(const std::vector<float>& x, double hz)
{
    const double level = kindtest::rms(x);
    if (hz == silent)
    {
        EXPECT_LT(level, 2e-3);
        return;
    }
    ASSERT_GT(level, 0.01);
    if (hz == inharmonic)
        return;
    // Repeats after the period, but after no period that is a prime fraction of it: the fundamental is hz.
    const auto period = static_cast<size_t>(std::lround(kindtest::rate / hz));
    ASSERT_EQ(static_cast<double>(period), kindtest::rate / hz);
    EXPECT_LT(kindtest::periodicityError(x, period, window), 0.02) << "not periodic at " << hz << " Hz";
    size_t rest = period;
    for (size_t p = 2; p <= rest; ++p)
    {
        if (rest % p != 0)
            continue;
        while (rest % p == 0)
            rest /= p;
        EXPECT_GT(kindtest::periodicityError(x, period / p, window), 0.1)
            << "periodic at " << hz * static_cast<double>(p) << " Hz";
    }
}

TEST(OscillatorKindsA, RenderFiniteBoundedAtTheirFundamentalMonoAndStereo)
{
    for (const auto& kind : kindCases)
        for (size_t s = 0; s < controlSets.size(); ++s)
            for (const bool stereo : {false, true})
            {
                SCOPED_TRACE(std::string(kind.name) + " controls " + std::to_string(s) +
                             (stereo ? " stereo" : " mono"));
                gam::Domain domain(kindtest::rate);
                const auto osc = kind.make();
                osc->setDomain(domain);
                kindtest::applyControls(*osc, controlSets[s]);
                osc->setPhase(0.0f);
                const auto out =
                    kindtest::render(*osc, stereo, static_cast<int>(window + longestPeriod), settleSamples);
                for (const auto* channel : {&out.left, &out.right})
                {
                    float peak = 0.0f;
                    for (const float v : *channel)
                    {
                        ASSERT_TRUE(std::isfinite(v));
                        peak = std::max(peak, std::fabs(v));
                    }
                    EXPECT_LE(peak, kind.peak);
                    checkFundamental(*channel, kind.fundamental[s]);
                }
            }
}

// The audio thread ticks and updates the pitch at every control setting without allocating.
TEST(OscillatorKindsA, TickAndPitchUpdateWithoutAllocating)
{
    for (const auto& kind : kindCases)
    {
        SCOPED_TRACE(kind.name);
        gam::Domain domain(kindtest::rate);
        const auto osc = kind.make();
        osc->setDomain(domain);
        {
            ScopedAllocationCounter counter;
            for (const auto& c : controlSets)
            {
                kindtest::applyControls(*osc, c);
                osc->setPhase(0.25f);
                for (int n = 0; n < 1000; ++n)
                {
                    if (n % 100 == 0)
                        kindtest::updatePitch(*osc, n % 200 == 0);
                    osc->tick();
                    osc->tickStereo();
                }
                osc->resetState();
            }
            EXPECT_EQ(counter.allocations(), 0u);
        }
    }
}

template <class... Kinds> void expectBuiltWithoutAllocating()
{
    (
        []
        {
            ScopedAllocationCounter counter;
            {
                Kinds kind;
                (void)kind;
            }
            EXPECT_EQ(counter.allocations(), 0u) << typeid(Kinds).name();
        }(),
        ...);
}

// A voice holds every kind sixteen times over: building one must not touch the heap.
TEST(OscillatorKindsA, BuildWithoutAllocating)
{
    expectBuiltWithoutAllocating<QMOscSimpleSine, QMOscSimpleTri, QMOscSimpleSaw, QMOscSimpleSquare, QMOscFM,
                                 QMOscFMTwo, QMOscFMThree, QMOscSupersine, QMOscSupersaw, QMOscSupersquare,
                                 QMOscSquarestack, QMOscSubliminal, QMOscSuperliminal>();
}

} // namespace
