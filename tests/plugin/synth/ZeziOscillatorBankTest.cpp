/*
 * Exercises an oscillator bank that owns one object per kind of oscillator and points selected at
 * the one that plays. Settings are written straight into a kind, a pitch update turns them into
 * running state, and then tick or the panned render calls produce samples. Sample rates arrive
 * through a gam::Domain, which the bank and its kinds observe. The longest test compares two banks
 * bit for bit: one lets unselected kinds lag behind rate changes, the other updates them at once.
 * Where random numbers matter, the seed sequence is restarted so that runs repeat.
 */
#include "support/AllocationCounter.h"
#include "synth/ZeziOscillatorBank.h"

#include "gam/Domain.h"
#include "gam/SeedSequence.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

struct ModeCase
{
    int mode;
    // A reference is enough here, as type_info objects live until the program ends.
    const std::type_info& kind;
    const char* name;
    const char* group;
};

// Numbers 0 to 25 each have a kind of their own. The last three rows lie just past the end, below
// zero and far outside, and fall back to the classic kind with its name and group.
const ModeCase modeCases[] = {
    {0, typeid(QMOscClassic), "The Forms", "Classic"},
    {1, typeid(QMOscTripleRing), "Ringo", "Classic"},
    {2, typeid(QMOscWavefold), "Wavefold", "Classic"},
    {3, typeid(QMOscHarmonic), "Harmonic", "Classic"},
    {4, typeid(QMOscFM), "2-Op Feedback", "FM"},
    {5, typeid(QMOscFMTwo), "3-Op Split", "FM"},
    {6, typeid(QMOscFMThree), "4-Op Parallel", "FM"},
    {7, typeid(QMOscSupersine), "Supersine", "Stacks"},
    {8, typeid(QMOscSupersaw), "Supersaw", "Stacks"},
    {9, typeid(QMOscSupersquare), "Supersquare", "Stacks"},
    {10, typeid(QMOscSquarestack), "Smokestack", "Stacks"},
    {11, typeid(QMOscSuperliminal), "Superliminal", "Stacks"},
    {12, typeid(QMOscVOSIM), "VOSIM", "Granular"},
    {13, typeid(QMOscPulsar), "Pulsar", "Granular"},
    {14, typeid(QMOscSumSyn), "SumSyn", "Experimental"},
    {15, typeid(QMOscSubliminal), "Subliminal", "Experimental"},
    {16, typeid(QMOscCircuitBent), "Circuit Bent", "Experimental"},
    {17, typeid(QMOscBentSquare), "XOR Squares", "Experimental"},
    {18, typeid(QMOscChaos), "Chaos", "Experimental"},
    {19, typeid(QMOscSimpleSine), "Simple Sine", "Simple"},
    {20, typeid(QMOscSimpleTri), "Simple Tri", "Simple"},
    {21, typeid(QMOscSimpleSaw), "Simple Saw", "Simple"},
    {22, typeid(QMOscSimpleSquare), "Simple Square", "Simple"},
    {23, typeid(QMNoiseColor), "Noise", "Noise"},
    {24, typeid(QMNoiseDust), "Dust", "Noise"},
    {25, typeid(QMNoiseCrackle), "Crackle", "Noise"},
    {26, typeid(QMOscClassic), "The Forms", "Classic"},
    {-1, typeid(QMOscClassic), "The Forms", "Classic"},
    {1000, typeid(QMOscClassic), "The Forms", "Classic"},
};

TEST(ZeziOscillatorBank, ModeNumbersSelectTheirKindsAndUnknownNumbersTheClassic)
{
    auto bank = std::make_unique<ZeziOscillatorBank>();
    // The classic is selected before any setMode call.
    EXPECT_EQ(bank->selected, &bank->classic);
    std::set<const QMOscBase*> distinct;
    for (const auto& c : modeCases)
    {
        SCOPED_TRACE(c.mode);
        bank->setMode(c.mode);
        // The bank reports the number it was given even when it is unknown: after setMode(1000),
        // getMode returns 1000 while selected points to the classic.
        EXPECT_EQ(bank->getMode(), c.mode);
        EXPECT_EQ(typeid(*bank->selected), c.kind);
        EXPECT_STREQ(ZeziOscillatorBank::getModeName(c.mode), c.name);
        EXPECT_STREQ(ZeziOscillatorBank::getModeGroup(c.mode), c.group);
        distinct.insert(bank->selected);
    }
    // The table has 29 rows, but the three fallback rows insert the classic's address again,
    // leaving 26. A smaller count would mean that two modes share one object.
    EXPECT_EQ(distinct.size(), 26u);
}

TEST(ZeziOscillatorBank, EveryKindCarriesItsTexts)
{
    auto bank = std::make_unique<ZeziOscillatorBank>();
    for (int m = 0; m < ZeziOscillatorBank::numModes; ++m)
    {
        SCOPED_TRACE(m);
        const auto& kind = bank->kindForMode(m);
        for (int i = 0; i < 5; ++i)
        {
            // Asserted rather than expected, because strlen on a null pointer is undefined.
            ASSERT_NE(kind.controlLabels[static_cast<size_t>(i)], nullptr);
            ASSERT_NE(kind.controlHelp[static_cast<size_t>(i)], nullptr);
            EXPECT_GT(std::strlen(kind.controlHelp[static_cast<size_t>(i)]), 0u);
        }
        EXPECT_GT(std::strlen(kind.modeDescription), 20u);
    }
    // The swarm and noise kinds are their own unison.
    for (const int m : {7, 8, 9, 11, 23})
        EXPECT_FALSE(bank->kindForMode(m).supportsUnison) << m;
    for (const int m : {0, 1, 4, 10, 19, 24, 25})
        EXPECT_TRUE(bank->kindForMode(m).supportsUnison) << m;
    EXPECT_STREQ(bank->kindForMode(23).controlHelp[0], "Noise mode. Frequency is not used.");
    EXPECT_STREQ(bank->kindForMode(10).controlLabels[0], "SQR 1");
}

TEST(ZeziOscillatorBank, PanLawPassesTheConstantPowerPoints)
{
    auto bank = std::make_unique<ZeziOscillatorBank>();
    // Centre is the default: both gains are the square root of one half, so their squares add up
    // to 1.
    EXPECT_EQ(bank->pan, 0.0f);
    EXPECT_EQ(bank->leftGain, 0.70710677f);
    EXPECT_EQ(bank->rightGain, 0.70710677f);
    EXPECT_FLOAT_EQ(bank->c2, -0.20710677f);
    EXPECT_FLOAT_EQ(bank->c3, 2.4142137f);
    bank->setPan(-1.0f);
    EXPECT_NEAR(bank->leftGain, 1.0f, 1e-6f);
    EXPECT_NEAR(bank->rightGain, 0.0f, 1e-6f);
    bank->setPan(1.0f);
    EXPECT_NEAR(bank->leftGain, 0.0f, 1e-6f);
    EXPECT_NEAR(bank->rightGain, 1.0f, 1e-6f);
    bank->setPan(0.5f);
    // Between the centre and the ends the power may stray from 1 by up to 3 percent.
    EXPECT_NEAR(bank->leftGain * bank->leftGain + bank->rightGain * bank->rightGain, 1.0f, 0.03f);
}

TEST(QMOscBase, WithoutDriftTheFrequencyIsClampedToTheAudibleRange)
{
    QMOscClassic osc;
    // NaN fails every ordered comparison, so its row pins down that the clamp sends it to the
    // lower limit instead of letting it through.
    const float cases[][2] = {
        {30000.0f, 20000.0f}, {0.5f, 1.0f}, {440.0f, 440.0f}, {NAN, 1.0f}, {-5.0f, 1.0f}};
    for (const auto& c : cases)
    {
        osc.baseFrequency = c[0];
        EXPECT_EQ(osc.applyDrift(), c[1]) << c[0];
        EXPECT_EQ(osc.frequency, c[1]);
    }
}

TEST(QMOscBase, DriftWandersWithinHalfAPercent)
{
    gam::Domain d(48000.0);
    // Restarted before the oscillator is built, so that the drift takes the same random targets in
    // each run.
    gam::SeedSequence::restart(12345);
    QMOscClassic osc;
    osc.setDomain(d);
    osc.driftEnabled = true;
    osc.baseFrequency = 1000.0f;
    // Both start out of reach, so the first frequency replaces them.
    float lo = 1e9f, hi = 0.0f;
    // One pitch update per step: a new random target every 6000 updates at 48 kHz.
    for (int i = 0; i < 60000; ++i)
    {
        const float f = osc.applyDrift();
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    // Half a percent of 1000 Hz is 5 Hz either way. The spread of more than 1 Hz checked below
    // shows that the pitch does move.
    EXPECT_GE(lo, 995.0f);
    EXPECT_LE(hi, 1005.0f);
    EXPECT_GT(hi - lo, 1.0f);
    // Half a percent above 19990 Hz would be about 20090 Hz, so the limit has to hold after the
    // drift is applied, not just for the base frequency.
    osc.baseFrequency = 19990.0f;
    for (int i = 0; i < 60000; ++i)
        ASSERT_LE(osc.applyDrift(), 20000.0f);
}

TEST(ZeziOscillatorBank, SetDomainReachesEveryPartOfEveryKind)
{
    gam::Domain d(48000.0);
    auto bank = std::make_unique<ZeziOscillatorBank>();
    bank->setDomain(d);
    auto& c = bank->classic;
    for (const gam::DomainObserver* o : {static_cast<const gam::DomainObserver*>(&c.drift),
                                         static_cast<const gam::DomainObserver*>(&c.subSaw),
                                         static_cast<const gam::DomainObserver*>(&c.stereoSquare),
                                         static_cast<const gam::DomainObserver*>(&c.mainSine),
                                         static_cast<const gam::DomainObserver*>(&c.stereoTriangle),
                                         static_cast<const gam::DomainObserver*>(&c.blendFade.position)})
    {
        // On the kind's own domain, which follows d.
        EXPECT_NE(o->domain(), nullptr);
        EXPECT_EQ(o->spu(), 48000.0);
        // Nothing may stay registered with the global domain, or a part would follow that rate
        // instead of the one given to the bank.
        EXPECT_FALSE(gam::Domain::master().hasObserver(*o));
    }
    c.baseFrequency = 1000.0f;
    c.subRatio = 1.0f;
    c.updatePitch();
    // No pitch update follows the rate change: the sine must still report 1000 Hz at 96 kHz, and
    // the sub saw's halfRate must become 48000 by itself.
    d.spu(96000.0);
    EXPECT_EQ(c.subSaw.halfRate, 48000.0f);
    EXPECT_NEAR(c.mainSine.freq(), 1000.0f, 0.01f);
    EXPECT_NEAR(c.blendFade.position.spu(), 96000.0, 0.0);
    // A bank that goes away leaves nothing behind in the domain.
    bank.reset();
    EXPECT_EQ(d.observerCount(), 0u);
}

// The kinds that were not selected through a run of rate changes take them when selected again: each must
// then play as it would had it taken every change at once, in mono and in stereo, against a bank whose kinds
// all take every change. Another kind plays meanwhile.
TEST(ZeziOscillatorBank, AKindThatTakesRateChangesWhenSelectedPlaysAsIfItHadTakenThemAtOnce)
{
    struct RateCase
    {
        const char* name;
        std::vector<double> rates;
        // Whether kinds are left behind: after octaves every kind but the one playing, and but Dust while
        // its resonators ring; after another ratio none.
        bool octaves;
    };
    // Both domains start at 48 kHz. The first case multiplies the rate by 2, then by 4, then
    // halves it. In the last, 192 to 88.2 kHz is a factor of about 0.46, which is no power of two,
    // so no kind may be left behind.
    const RateCase cases[] = {
        {"up and down by octaves", {96000.0, 384000.0, 192000.0}, true},
        {"back to the first rate", {96000.0, 48000.0}, true},
        {"octaves, then another host rate", {96000.0, 192000.0, 88200.0}, false},
    };
    // Gives both banks the same settings, then runs the pitch update that matches the kind of tick
    // to follow.
    const auto drive = [](QMOscBase& k, bool stereo)
    {
        k.baseFrequency = 330.0f;
        k.subRatio = 0.3f;
        k.param1 = 0.4f;
        k.param2 = 0.7f;
        k.param3 = 0.2f;
        stereo ? k.updatePitchStereo() : k.updatePitch();
    };
    for (const auto& c : cases)
        for (int m = 0; m < ZeziOscillatorBank::numModes; ++m)
        {
            SCOPED_TRACE(std::string(c.name) + ", " + ZeziOscillatorBank::getModeName(m));
            gam::Domain lateDomain(48000.0), onceDomain(48000.0);
            gam::SeedSequence::restart(5u);
            auto late = std::make_unique<ZeziOscillatorBank>();
            // The second bank draws the same seeds as the first; otherwise the random kinds would
            // differ for reasons unrelated to the rate.
            gam::SeedSequence::restart(5u);
            auto once = std::make_unique<ZeziOscillatorBank>();
            // This bank is the reference: its kinds take each rate change at once, selected or
            // not.
            once->rerateWhenSelected = false;
            late->setDomain(lateDomain);
            once->setDomain(onceDomain);
            const auto play = [&](int frames)
            {
                for (auto* b : {late.get(), once.get()})
                    for (int n = 0; n < frames; ++n)
                        b->selected->tick();
            };
            // Mode m plays first, to build up some state, and then another mode takes over, so m
            // is unselected when the rates change. For m = 5 the order is 5, 0; for m = 0 it is 0,
            // 1.
            for (const int mode : {m, m == 0 ? 1 : 0})
            {
                for (auto* b : {late.get(), once.get()})
                {
                    b->setMode(mode);
                    drive(*b->selected, false);
                }
                play(300);
            }
            for (const double rate : c.rates)
            {
                lateDomain.spu(rate);
                onceDomain.spu(rate);
                play(50);
            }
            if (c.octaves)
                EXPECT_GE(late->kindsBehind(), ZeziOscillatorBank::numModes - 2);
            else
                EXPECT_EQ(late->kindsBehind(), 0);
            // If the reference lagged too, both banks could be wrong alike and the comparison
            // would prove nothing.
            EXPECT_EQ(once->kindsBehind(), 0);

            for (auto* b : {late.get(), once.get()})
            {
                // Selecting m again is where the late bank catches up on the rates; the pitch is
                // set afterwards, at the final rate.
                b->setMode(m);
                drive(*b->selected, false);
            }
            // Comparing bits is stricter than comparing values: 0 and -0 count as different, while
            // identical NaNs count as equal.
            const auto bits = [](float v)
            {
                return std::bit_cast<std::uint32_t>(v);
            };
            int differing = 0;
            for (int n = 0; n < 1000; ++n)
                differing += bits(late->selected->tick()) != bits(once->selected->tick());
            EXPECT_EQ(differing, 0) << "mono frames";
            // The stereo run carries on from the state the mono run left, so a difference hidden
            // in that state can still show.
            drive(*late->selected, true);
            drive(*once->selected, true);
            differing = 0;
            for (int n = 0; n < 1000; ++n)
            {
                const auto a = late->selected->tickStereo();
                const auto b = once->selected->tickStereo();
                differing += bits(a.left) != bits(b.left) || bits(a.right) != bits(b.right);
            }
            EXPECT_EQ(differing, 0) << "stereo frames";
        }
}

TEST(ZeziOscillatorBank, ModeChangesAndRenderingNeverAllocate)
{
    gam::Domain d(48000.0);
    auto bank = std::make_unique<ZeziOscillatorBank>();
    bank->setDomain(d);
    // Created after the bank and its domain are set up, so that their own allocations stay out of
    // the count.
    ScopedAllocationCounter counter;
    float sum = 0.0f;
    // Includes an unknown number on each side of the known modes.
    for (int m = -1; m <= 26; ++m)
    {
        bank->setMode(m);
        bank->selected->updatePitch();
        bank->selected->updatePitchStereo();
        for (int n = 0; n < 64; ++n)
        {
            sum += bank->renderMonoPanned().left;
            sum += bank->renderStereoPanned().right;
        }
    }
    // Once a NaN or an infinity enters the sum it can't become finite again, so one check covers
    // all the samples added.
    EXPECT_TRUE(std::isfinite(sum));
    EXPECT_EQ(counter.allocations(), 0u);
}

TEST(ZeziOscillatorBank, PannedRenderingScalesTheSelectedKind)
{
    gam::Domain d(48000.0);
    auto bank = std::make_unique<ZeziOscillatorBank>();
    // A classic oscillator outside the bank, with the same settings and domain, supplies the
    // unpanned signal. The bank needs no setMode call, since it starts on its own classic.
    auto reference = std::make_unique<QMOscClassic>();
    bank->setDomain(d);
    reference->setDomain(d);
    for (auto* k : {static_cast<QMOscBase*>(&bank->classic), static_cast<QMOscBase*>(reference.get())})
    {
        k->param1 = 0.3f;
        k->param2 = 0.6f;
        k->param3 = 0.2f;
        k->updatePitchStereo();
    }
    bank->setPan(-0.4f);
    for (int n = 0; n < 500; ++n)
    {
        // Both oscillators advance by one sample per frame. A second tick on either side would
        // shift the two signals apart.
        const float v = reference->tick();
        const auto f = bank->renderMonoPanned();
        ASSERT_FLOAT_EQ(f.left, v * bank->leftGain);
        ASSERT_FLOAT_EQ(f.right, v * bank->rightGain);
    }
}

} // namespace
