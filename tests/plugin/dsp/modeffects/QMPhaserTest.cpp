/*
 * Exercises the allpass chains and the phaser built on them: the number of stages, the fade that
 * hides a change of that number, the tuning from the sweep position, and the LFOs, centre and
 * polarity. A new count takes two requests: the first setStageCount starts a fade-out, process
 * advances it, and a later call with the same number makes the switch. Tuning is driven by the
 * caller too, as a new tune or sample rate reaches the coefficients through setSweepPosition.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/modeffects/QMPhaser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

constexpr double rate = 44100.0;

// Runs the chain's fade out and asks again, as the owner's next update does.
void switchStages(MultiStage1PAllPassBase& chain, int n)
{
    chain.setStageCount(n);
    // The fade takes 10 ms, 441 samples at this rate, so 1000 steps outlast it.
    for (int i = 0; i < 1000; ++i)
    {
        chain.setSweepPosition(0.5f);
        chain.process(0.0f);
    }
    chain.setStageCount(n);
}

TEST(MultiStage1PAllPassBase, StageCountsAreHeldBetweenTwoAndTheMaximum)
{
    gam::Domain d(rate);
    MultiStageHervaneAllPass chain(48);
    chain.setDomain(d);
    EXPECT_EQ(chain.getActiveStages(), 6);
    struct Case
    {
        int requested, active;
    };
    // The order matters: each case asks for a count that differs from the one before, so a switch
    // that failed to happen would show.
    const Case cases[] = {{1, 2}, {12, 12}, {0, 2}, {100, 48}, {-5, 2}, {48, 48}, {7, 7}};
    for (const Case& c : cases)
    {
        switchStages(chain, c.requested);
        EXPECT_EQ(chain.getActiveStages(), c.active) << c.requested;
        EXPECT_EQ(chain.stageFader.lastSwitch, 0.0f) << c.requested;
    }
    // A maximum below 2 is raised to 2, and the usual start of 6 stages is cut to a smaller
    // maximum.
    EXPECT_EQ(MultiStageHervaneAllPass(1).getMaximumStages(), 2);
    EXPECT_EQ(MultiStageHervaneAllPass(4).getActiveStages(), 4);
}

TEST(MultiStage1PAllPassBase, TheCountChangesOnlyAfterTheFadeOut)
{
    gam::Domain d(rate);
    MultiStageHervaneAllPass chain(48);
    chain.setDomain(d);
    chain.stageFader.reset();
    chain.setStageCount(12);
    EXPECT_EQ(chain.getActiveStages(), 6);
    for (int i = 0; i < 400; ++i)
        chain.process(0.0f);
    // Only 400 of the 441 fade samples have passed, so this repeated request must not switch yet.
    chain.setStageCount(12);
    EXPECT_EQ(chain.getActiveStages(), 6);
    for (int i = 0; i < 100; ++i)
        chain.process(0.0f);
    EXPECT_EQ(chain.process(1.0f), 0.0f); // faded out
    // The chain stays silent until this call, so the jump in stage count cannot be heard as a
    // click.
    chain.setStageCount(12);
    EXPECT_EQ(chain.getActiveStages(), 12);
}

TEST(MultiStage1PAllPassBase, AwayAndBackWithinTheFadeFadesTheChainBackIn)
{
    gam::Domain d(rate);
    auto phaser = std::make_unique<QMPhaser>(48);
    phaser->setDomain(d);
    phaser->leftChain.stageFader.reset();
    phaser->leftChain.setStageCount(12);
    for (int i = 0; i < 100; ++i)
        phaser->processMono(0.0f);
    // The requested count now equals the active one. If that were taken as nothing to do, the fade
    // begun by the request for 12 would leave the chain muted for good.
    phaser->leftChain.setStageCount(6); // back before the fade finished
    for (int i = 0; i < 2000; ++i)
        phaser->processMono(0.0f);
    phaser->leftChain.setStageCount(6);
    EXPECT_EQ(phaser->leftChain.getActiveStages(), 6);
    float energy = 0.0f;
    for (int i = 0; i < 1000; ++i)
        energy += std::fabs(phaser->processMono(std::sin(0.1f * float(i))));
    // A full-scale sine would sum to about 640 over 1000 samples, so 100 tells sound from silence
    // without fixing the gain.
    EXPECT_GT(energy, 100.0f);
}

TEST(MultiStageHervaneAllPass, StagesSpreadUpwardFromTheSweptBase)
{
    gam::Domain d(rate);
    MultiStageHervaneAllPass chain(48);
    chain.setDomain(d);
    chain.tune = 0.5f;
    chain.setSweepPosition(0.0f);
    EXPECT_NEAR(chain.topBaseFrequency, 22000.0f / 6.0f, 1e-3f);
    // First-order allpass coefficient for a corner at f: 0 at a quarter of the rate, rising toward
    // 1 at Nyquist. The cap at 0.499 keeps it below 1.
    auto coefficient = [](double f)
    {
        return std::tan(M_PI * std::min(f / rate, 0.499) - M_PI / 4.0);
    };
    // At position 0 the base is 20 Hz and tune 0.5 adds half the base per stage: 20, 30, 40 up to
    // 70 Hz.
    for (size_t j = 0; j < 6; ++j)
        EXPECT_NEAR(chain.coefficient(int(j)), coefficient(20.0 * (1.0 + 0.5 * double(j))), 1e-6) << j;

    chain.setSweepPosition(1.0f);
    for (size_t j = 0; j < 6; ++j)
        EXPECT_NEAR(chain.coefficient(int(j)), coefficient((22000.0 / 6.0) * (1.0 + 0.5 * double(j))), 1e-6)
            << j;

    // Stages pinned just below Nyquist keep a finite coefficient.
    chain.tune = 10.0f;
    chain.setSweepPosition(1.0f);
    // Uncapped, stage 5 would lie at 3666.7 * 51 = 187000 Hz. Passing the rate itself to the
    // lambda yields the same capped value.
    EXPECT_NEAR(chain.coefficient(5), coefficient(rate), 1e-6);
    EXPECT_TRUE(std::isfinite(chain.coefficient(5)));

    // A rate change retunes even when the position holds, and so does a notice
    // of an unchanged rate.
    gam::Domain d2(2.0 * rate);
    chain.tune = 0.5f;
    chain.setDomain(d2);
    chain.setSweepPosition(1.0f);
    EXPECT_NEAR(chain.coefficient(0), std::tan(M_PI * (22000.0 / 6.0) / (2.0 * rate) - M_PI / 4.0), 1e-6);
    const float tuned = chain.coefficient(3);
    d2.spu(2.0 * rate);
    chain.setSweepPosition(1.0f);
    EXPECT_EQ(chain.coefficient(3), tuned);
}

TEST(QMPhaser, TheCentreDropsSoTheSweepStaysBelowOne)
{
    gam::Domain d(rate);
    auto phaser = std::make_unique<QMPhaser>(48);
    phaser->setDomain(d);
    phaser->depth.jumpTo(0.6f);
    phaser->centre = 0.7f;
    float lo = 2.0f, hi = -1.0f;
    for (int n = 0; n < int(rate) * 2; ++n)
    {
        phaser->updateLfos();
        lo = std::min(lo, phaser->leftSweep);
        hi = std::max(hi, phaser->leftSweep);
    }
    // 0.7 + 0.6 would exceed 1, so the centre drops to 1 - 0.6 = 0.4 and the sweep runs from 0.4
    // to 1.
    EXPECT_FLOAT_EQ(phaser->effectiveCentre, 0.4f);
    EXPECT_NEAR(lo, 0.4f, 1e-4f);
    EXPECT_NEAR(hi, 1.0f, 1e-4f);
}

TEST(QMPhaser, PhaseAndStereoPhaseOffsetTheOscillators)
{
    gam::Domain d(rate);
    auto phaser = std::make_unique<QMPhaser>(48);
    phaser->setDomain(d);
    phaser->setStereoPhase(0.25f);
    EXPECT_NEAR(phaser->rightOscillator.phase() - phaser->leftOscillator.phase(), 0.25, 1e-6);
    phaser->setPhase(0.5f);
    EXPECT_NEAR(phaser->leftOscillator.phase(), 0.5, 1e-6);
    EXPECT_NEAR(phaser->rightOscillator.phase(), 0.75, 1e-6);
    // Moves both oscillators away from their start, so that clear must restore the offsets rather
    // than zero.
    for (int n = 0; n < 1234; ++n)
        phaser->processStereo({});
    phaser->clear();
    EXPECT_NEAR(phaser->leftOscillator.phase(), 0.5, 1e-6);
    EXPECT_NEAR(phaser->rightOscillator.phase(), 0.75, 1e-6);
}

TEST(QMPhaser, InvertFlipsThePolarityOverTenMilliseconds)
{
    gam::Domain d(rate);
    auto plain = std::make_unique<QMPhaser>(48);
    auto inverted = std::make_unique<QMPhaser>(48);
    for (auto* p : {plain.get(), inverted.get()})
    {
        p->setDomain(d);
        p->depth.jumpTo(0.5f);
        // Feedback is on in both phasers. An exact mirror image below is possible only if the
        // inversion leaves the feedback loop untouched.
        p->setFeedback(0.5f);
        p->reset();
        p->leftChain.stageFader.reset();
        p->rightChain.stageFader.reset();
    }
    inverted->invertFader.switchTo(1.0f);
    for (int n = 0; n < 2000; ++n)
    {
        const StereoFrame x{std::sin(0.03f * float(n)), std::cos(0.05f * float(n))};
        const StereoFrame a = plain->processStereo(x), b = inverted->processStereo(x);
        // 10 ms are 441 samples. After two more the gain must be exactly -1; at 220, half-way, it
        // passes through zero.
        if (n >= 443)
        {
            ASSERT_EQ(b.left, -a.left) << n;
            ASSERT_EQ(b.right, -a.right) << n;
        }
        else if (n == 220)
        {
            EXPECT_NEAR(b.left, 0.0f, std::fabs(a.left) * 0.01f + 1e-6f);
        }
    }
}

} // namespace
