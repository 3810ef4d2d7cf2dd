/*
 * Checks a two-channel, four-stage ladder low-pass against closed-form expectations and
 * invariants. Every test hands a domain to the ladder first, so that its time step matches the
 * sample rate, then sets the channels through one helper and feeds samples one at a time. The
 * filter's memory sits in each channel's stage states and survives changes of settings, so cases
 * that must start from rest clear it explicitly. The first two tests measure gain, and the others
 * read outputs, states or step sizes directly.
 */
#include "plugin/dsp/FilterTestSupport.h"
#include "dsp/filters/QMLadderFilter.h"
#include "gam/Domain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

using filtertest::gainDb;
using filtertest::pi;

// Cutoff is stored as an angular frequency, hence the factor of two pi. The stage states are left
// alone, so this can change settings in the middle of a run.
void configure(QMLadderFilter& ladder, double cutoffHz, double resonance, int stage)
{
    for (auto* ch : {&ladder.left, &ladder.right})
    {
        ch->cutoff = cutoffHz * ladder.twoPi;
        ch->resonance = resonance;
        ch->outputStage = stage;
    }
}

// Small signals stay in the linear region: n one-pole sections at the cutoff.
TEST(QMLadderFilter, SmallSignalResponseIsOnePolePerStage)
{
    for (double rate : {44100.0, 48000.0})
        for (int stage : {0, 1, 3})
            for (double f : {100.0, 1000.0, 2000.0})
            {
                gam::Domain d(rate);
                QMLadderFilter ladder;
                ladder.setDomain(d);
                configure(ladder, 1000.0, 0.0, stage);
                const double w = f / 1000.0;
                // The stage index counts from zero, so stage 3 means four poles. At the cutoff w =
                // 1, which gives 2^-2 = 0.25, about -12 dB.
                const double expected = filtertest::toDb(std::pow(1.0 + w * w, -0.5 * (stage + 1)));
                EXPECT_NEAR(gainDb([&](float x) { return ladder.processSample(ladder.left, x); }, rate, f),
                            expected, 0.05)
                    << "stage " << stage << " at " << f << ", " << rate;
                EXPECT_NEAR(gainDb([&](float x) { return ladder.processSample(ladder.right, x); }, rate, f),
                            expected, 0.05);
            }
}

TEST(QMLadderFilter, ResonancePeaksNearTheCutoff)
{
    gam::Domain d(48000.0);
    QMLadderFilter ladder;
    ladder.setDomain(d);
    configure(ladder, 1000.0, 3.6, 3);
    const auto run = [&](float x)
    {
        return ladder.processSample(ladder.left, x);
    };
    // In the linear model the feedback lowers the passband to 1 / 4.6, about -13 dB. At the cutoff
    // four poles turn the phase by 180 degrees at gain 1/4, so the peak is 0.25 / (1 - 0.9) = 2.5,
    // about +8 dB. The margin of 10 dB leaves ample room.
    EXPECT_GT(gainDb(run, 48000.0, 1000.0, 0.001, 1.0), gainDb(run, 48000.0, 100.0, 0.001, 1.0) + 10.0);
}

// A moderate constant input settles every stage where s(x - r y) = s(y), at
// y = x / (1 + r). A huge one drives the saturation flat, which freezes the
// stages at a few times the saturation level, whatever the input.
TEST(QMLadderFilter, ConstantInputSettlesAndHugeInputStaysBounded)
{
    gam::Domain d(44100.0);
    QMLadderFilter ladder;
    ladder.setDomain(d);
    for (const auto& [x, r] : {std::pair{0.5f, 1.0}, std::pair{-2.0f, 0.0}, std::pair{1.0f, 3.0}})
    {
        ladder.clear();
        configure(ladder, 5000.0, r, 3);
        for (int i = 0; i < 44100; ++i)
            ladder.processSample(ladder.left, x);
        // The three cases settle at 0.25, -2 and 0.25.
        for (double s : ladder.left.state)
            EXPECT_NEAR(s, x / (1.0 + r), 1e-5) << x << " " << r;
    }
    for (const auto& [x, r] : {std::pair{100.0f, 4.0}, std::pair{-1000.0f, 0.0}, std::pair{1.0e6f, 2.0}})
    {
        // Without this, the level frozen by the previous case would count towards this one's peak.
        ladder.clear();
        configure(ladder, 5000.0, r, 3);
        float peak = 0.0f;
        for (int i = 0; i < 44100; ++i)
            peak = std::max(peak, std::fabs(ladder.processSample(ladder.left, x)));
        EXPECT_LT(peak, 30.0f) << x << " " << r;
    }
}

TEST(QMLadderFilter, TimeStepFollowsTheRateButNotBelowOne)
{
    gam::Domain d(48000.0);
    QMLadderFilter ladder;
    ladder.setDomain(d);
    // The step is half a sample period, 1 / (2 * 48000).
    EXPECT_DOUBLE_EQ(ladder.timeStep, 1.0 / 96000.0);
    EXPECT_DOUBLE_EQ(ladder.left.halfStep, 0.5 / 96000.0);
    EXPECT_DOUBLE_EQ(ladder.right.stepSixth, 1.0 / 96000.0 / 6.0);

    // A rate below one is ignored: the values from 48 kHz must remain.
    gam::Domain tiny(0.5);
    ladder.setDomain(tiny);
    EXPECT_DOUBLE_EQ(ladder.timeStep, 1.0 / 96000.0);
    EXPECT_DOUBLE_EQ(ladder.sampleRate, 48000.0);
}

TEST(QMLadderFilter, ClearSilencesAtOnceAndResetChangesNothing)
{
    gam::Domain d(44100.0);
    QMLadderFilter ladder;
    ladder.setDomain(d);
    configure(ladder, 300.0, 2.0, 3);
    for (int i = 0; i < 500; ++i)
    {
        ladder.processSample(ladder.left, 1.0f);
        ladder.processSample(ladder.right, -1.0f);
    }
    const double before = ladder.left.state[3];
    ladder.reset();
    EXPECT_EQ(ladder.left.state[3], before);
    ladder.clear();
    // Any leftover state would show in this first sample, so exact zero is required.
    EXPECT_EQ(ladder.processSample(ladder.left, 0.0f), 0.0f);
    EXPECT_EQ(ladder.processSample(ladder.right, 0.0f), 0.0f);
}

TEST(QMLadderFilter, ExtremeSettingsThenSilenceStayClean)
{
    for (double rate : {44100.0, 48000.0})
    {
        gam::Domain d(rate);
        QMLadderFilter ladder;
        ladder.setDomain(d);
        std::mt19937 rng(8);
        std::uniform_real_distribution<float> noise(-8.0f, 8.0f);
        for (int stage = 0; stage < 4; ++stage)
        {
            configure(ladder, 17500.0, 4.0, stage);
            for (int i = 0; i < 20000; ++i)
                ASSERT_TRUE(filtertest::isClean(ladder.processSample(ladder.left, noise(rng))));
            // No clear here: the low cutoff inherits the state left by the high one.
            configure(ladder, 20.0, 4.0, stage);
            for (int i = 0; i < 20000; ++i)
                ASSERT_TRUE(filtertest::isClean(ladder.processSample(ladder.left, noise(rng))));
        }
        configure(ladder, 2000.0, 0.0, 3);
        float y = 1.0f;
        for (int i = 0; i < int(rate); ++i)
        {
            y = ladder.processSample(ladder.left, 0.0f);
            ASSERT_TRUE(filtertest::isClean(y)) << i;
        }
        // A 2 kHz pole decays by e^-12566 in one second, far below the smallest float, so the
        // comparison can be exact.
        EXPECT_EQ(y, 0.0f);
    }
}

} // namespace
