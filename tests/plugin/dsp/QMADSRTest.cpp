/*
 * Checks the envelope sample by sample: how long each stage lasts, which value its first and last
 * samples have, and how changed settings take hold. Tests set the times and levels, trigger the
 * envelope and then let Envelope::runStage() step it to the next stage, so that the number of
 * outputs is the stage's length. Two conventions run through the expected values. A stage's first
 * sample repeats the level it starts from, with the target reached only on the sample after its
 * last, and a release request waits until the next process() call before the stage changes.
 */
#include "DspTestSupport.h"
#include "dsp/QMADSR.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// Couples an envelope to a sample-rate domain of its own, so a test can pick or change the rate
// without touching other envelopes.
struct Envelope
{
    explicit Envelope(double rate) : domain(rate) { env.setDomain(domain); }

    // Processes until the stage changes; returns the outputs of the stage,
    // the last one being the sample that ended it.
    std::vector<float> runStage(int limit = 1000000)
    {
        std::vector<float> out;
        // release() only leaves a request behind, so env.stage still names the old stage here.
        // Comparing with that would end the loop after one sample, when process() switches to the
        // release.
        const int s = env.releasePending ? static_cast<int>(QMADSR::releaseStage) : env.stage;
        do
            out.push_back(env.process());
        while (env.stage == s && !env.done && static_cast<int>(out.size()) < limit);
        // May be a partial stage if the limit was hit. The default of 1000000 samples is about 2.8
        // s at 352.8 kHz, so longer stages need their own limit; it also ends a sustain, which has
        // no length.
        return out;
    }

    // Declared before env so that it is built first and destroyed last, as env is attached to it.
    gam::Domain domain;
    QMADSR env;
};

TEST(QMADSR, SilentUntilTriggered)
{
    Envelope e(44100.0);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(e.env.process(), 0.0f);
    // An envelope that was never triggered counts as finished, not as waiting in a stage.
    EXPECT_TRUE(e.env.done);
}

TEST(QMADSR, StageLengthsFollowTheTimesAtBothRates)
{
    const float times[] = {0.005f, 0.1f, 1.0f};
    for (double rate : testRates)
        for (float t : times)
        {
            Envelope e(rate);
            e.env.setAttackTime(t);
            // The three stages get different lengths, so a time applied to the wrong stage shows
            // up in the counts.
            e.env.setDecayTime(t * 2.0f);
            e.env.setReleaseTime(t * 0.5f);
            e.env.setSustainLevel(0.5f);
            // Follows the setters because a changed sustain level otherwise glides, and the
            // sustain check below asks for exactly 0.5.
            e.env.reset();
            e.env.trigger(true);

            const auto attack = e.runStage();
            ASSERT_EQ(e.env.stage, QMADSR::decayStage);
            const auto decay = e.runStage();
            ASSERT_EQ(e.env.stage, QMADSR::sustainStage);
            for (int i = 0; i < 100; ++i)
                ASSERT_EQ(e.env.process(), 0.5f);
            e.env.release();
            const auto release = e.runStage();
            EXPECT_TRUE(e.env.done);

            const double expect[] = {t * rate, 2.0 * t * rate, 0.5 * t * rate};
            const std::size_t got[] = {attack.size(), decay.size(), release.size()};
            // The tolerance is 0.2 % plus one sample: 0.1 s at 44.1 kHz expects 4410 samples, give
            // or take 9.8.
            for (int s = 0; s < 3; ++s)
                EXPECT_NEAR(static_cast<double>(got[s]), expect[s], expect[s] * 0.002 + 1.0)
                    << "stage " << s << " time " << t << " at " << rate;
        }
}

TEST(QMADSR, TheSampleThatEndsAStageReturnsThatStagesLevel)
{
    for (double rate : testRates)
    {
        Envelope e(rate);
        e.env.setAttackTime(0.01f);
        e.env.setDecayTime(0.02f);
        e.env.setReleaseTime(0.03f);
        e.env.setSustainLevel(0.25f);
        e.env.reset();
        e.env.trigger(true);

        const auto attack = e.runStage();
        const float step = static_cast<float>(1.0 / (0.01 * rate));
        EXPECT_EQ(attack.front(), 0.0f);
        EXPECT_LT(attack.back(), 1.0f);
        // The attack stops one step short of the peak. At 44.1 kHz it has 441 steps of about
        // 0.00227, so its last sample is near 440/441; the extra 1 % allows for rounding.
        EXPECT_GE(attack.back(), 1.0f - 1.01f * step);
        for (std::size_t n = 1; n < attack.size(); ++n)
            ASSERT_NEAR(attack[n] - attack[n - 1], step, step * 1.0e-3f);

        const auto decay = e.runStage();
        EXPECT_EQ(decay.front(), 1.0f); // the peak comes on the first decay sample
        EXPECT_GT(decay.back(), 0.25f);
        EXPECT_EQ(e.env.process(), 0.25f);

        e.env.release();
        const auto release = e.runStage();
        EXPECT_EQ(release.front(), 0.25f);
        EXPECT_GT(release.back(), 0.0f);
        // The last release sample is at most one step above zero. From 0.25 over 0.03 s at 44.1
        // kHz that step is 0.25/1323, about 0.00019.
        EXPECT_LT(release.back(), 0.25f * 1.01f / (0.03f * static_cast<float>(rate)));
        EXPECT_EQ(e.env.process(), 0.0f);
    }
}

TEST(QMADSR, ADModeReleasesOrEndsAfterTheDecay)
{
    for (bool endAfterDecay : {false, true})
    {
        Envelope e(48000.0);
        e.env.setSustainLevel(0.6f);
        // Placed between two identical sustain calls, so that the mode has to override the level
        // set before it and also refuse the one set after it.
        e.env.setADMode(endAfterDecay);
        e.env.setSustainLevel(0.6f); // ignored while ending after the decay
        e.env.setAttackTime(0.001f);
        e.env.setDecayTime(0.001f);
        e.env.setReleaseTime(0.001f);
        e.env.trigger(true);
        e.runStage();
        const auto decay = e.runStage();

        if (endAfterDecay)
        {
            EXPECT_EQ(e.env.sustain.target, 0.0f);
            EXPECT_GT(decay.back(), 0.0f); // the decay's last level
            // The decay takes 48 samples from 1 to 0, so its last level is about 1/48.
            EXPECT_LE(decay.back(), 1.01f / 48.0f);
            EXPECT_TRUE(e.env.done);
            EXPECT_EQ(e.env.process(), 0.0f);
        }
        else
        {
            // Sustain 0.6 was asked for but the AD mode goes on from the decay
            // level straight into the release.
            ASSERT_EQ(e.env.stage, QMADSR::releaseStage);
            const auto release = e.runStage();
            // The level is repeated across the change of stage, so there is no jump even though
            // the decay's target was never output.
            EXPECT_EQ(release.front(), decay.back());
            EXPECT_NEAR(static_cast<double>(release.size()), 48.0, 1.0);
            EXPECT_TRUE(e.env.done);
        }
    }
}

TEST(QMADSR, PendingReleaseWinsOverTriggerUnlessCancelled)
{
    for (bool cancel : {false, true})
    {
        Envelope e(44100.0);
        e.env.setAttackTime(0.01f);
        e.env.trigger(true);
        // The attack lasts 441 samples, so after 100 the level is clearly between 0 and 1.
        for (int i = 0; i < 100; ++i)
            e.env.process();
        const float level = e.env.output;

        e.env.release();
        e.env.trigger(false);
        if (cancel)
            e.env.cancelRelease();
        // The waiting release and the new trigger are settled in this call, so the stage can only
        // be checked after it.
        const float next = e.env.process();
        if (cancel)
        {
            EXPECT_EQ(e.env.stage, QMADSR::attackStage);
            EXPECT_EQ(next, level); // legato attack from the present level
        }
        else
        {
            EXPECT_EQ(e.env.stage, QMADSR::releaseStage);
            EXPECT_EQ(next, level); // the release starts from the same level
            // The first release sample repeated the level, so the fall shows on the second.
            EXPECT_LT(e.env.process(), level);
        }
    }
}

TEST(QMADSR, ReleaseDuringAttackStartsFromThePresentLevel)
{
    Envelope e(44100.0);
    e.env.setAttackTime(0.1f);
    e.env.setReleaseTime(0.01f);
    e.env.trigger(true);
    float level = 0.0f;
    // Half of the 4410-sample attack, which leaves the level near 0.5.
    for (int i = 0; i < 2205; ++i)
        level = e.env.process();
    e.env.release();
    EXPECT_EQ(e.env.process(), level);
    EXPECT_EQ(e.env.startLevel, level);
    const auto release = e.runStage();
    // The release lasts its full 441 samples although it starts from half level. One is added for
    // the sample already taken above.
    EXPECT_NEAR(static_cast<double>(release.size()) + 1.0, 441.0, 2.0);
}

TEST(QMADSR, SustainAndTimeChangesGlideOrWaitForTheirStage)
{
    Envelope e(44100.0);
    e.env.setAttackTime(0.001f);
    e.env.setDecayTime(0.001f);
    e.env.setSustainLevel(0.5f);
    e.env.reset();
    e.env.trigger(true);
    e.runStage();
    e.env.setDecayTime(0.002f); // during the decay: glides, so still short
    e.runStage();
    ASSERT_EQ(e.env.stage, QMADSR::sustainStage);

    e.env.setSustainLevel(1.0f);
    const float first = e.env.process();
    EXPECT_GT(first, 0.5f);
    EXPECT_LT(first, 0.51f);
    int n = 1;
    // The threshold is 99 % of the way from 0.5 to 1. n starts at 1 for the sample in first, and
    // the sample that ends the loop is added in the check.
    while (e.env.process() < 0.995f)
        ++n;
    EXPECT_NEAR(n + 1, 4410, 45); // 99 % of the way in 0.1 s

    // A decay time set during the attack applies from the start of the decay.
    e.env.setDecayTime(0.05f);
    e.env.setSustainLevel(0.0f);
    e.env.trigger(true);
    // Has to fall between the trigger and the end of the attack. If the earlier 0.05 s still held,
    // the decay would last 2205 samples and not 441.
    e.env.setDecayTime(0.01f);
    e.runStage();
    const auto decay = e.runStage();
    EXPECT_NEAR(static_cast<double>(decay.size()), 441.0, 1.0);
}

TEST(QMADSR, ATimeChangedWithinALongStageAtAHighRateStillEndsTheStage)
{
    // 20 s at 352.8 kHz is a step below the smoothers' flush floor: the glide must not stall there.
    struct Case
    {
        float from, to;
        double seconds; // the stage's remaining length at most, and at least a tenth of it
    };
    // Covers a long release cut short, a short one stretched and a long one barely changed.
    const Case cases[] = {{20.0f, 0.002f, 0.2}, {0.002f, 20.0f, 20.0}, {20.0f, 19.0f, 20.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " s to " << c.to << " s");
        Envelope e(352800.0);
        e.env.setAttackTime(0.001f);
        e.env.setDecayTime(0.001f);
        e.env.setReleaseTime(c.from);
        e.env.trigger(true);
        e.runStage();
        e.runStage();
        e.env.release();
        for (int i = 0; i < 100; ++i) // into the release, short of its 2 ms
            e.env.process();
        e.env.setReleaseTime(c.to);
        // 10 % above the longest length accepted. For 20 s that is about 7.8 million samples, far
        // beyond runStage()'s default limit.
        const auto limit = static_cast<int>(c.seconds * 352800.0 * 1.1);
        const auto rest = e.runStage(limit);
        EXPECT_TRUE(e.env.done) << "still releasing after " << rest.size() << " samples";
        // Targets under a second only need a nonempty result, as the factor becomes 0. The 20 s
        // and 19 s targets must run for more than 705600 samples, so a release that ends at once
        // does not pass.
        EXPECT_GT(static_cast<double>(rest.size()), 0.1 * c.seconds * 352800.0 * (c.to < 1.0f ? 0.0 : 1.0));
    }
}

TEST(QMADSR, CurveBendsShapeTheStagesAndTinyBendsAreStraight)
{
    auto attackAt = [](float bend, int samples)
    {
        Envelope e(44100.0);
        e.env.setAttackTime(0.01f);
        e.env.setAttackCurve(bend);
        e.env.trigger(true);
        float v = 0.0f;
        // Runs samples + 1 times because the first output is the starting level 0; the value
        // returned is the one after that many steps.
        for (int i = 0; i <= samples; ++i)
            v = e.env.process();
        return v;
    };
    const float straight = attackAt(0.0f, 220);
    EXPECT_NEAR(straight, 220.0f / 441.0f, 1.0e-4f);
    // Equality is exact: a bend this small has to take the straight path, since the exponential
    // formula would divide two differences close to zero.
    EXPECT_EQ(attackAt(1.0e-6f, 220), straight);
    EXPECT_LT(attackAt(4.0f, 220), straight - 0.2f); // slow start
    EXPECT_GT(attackAt(-4.0f, 220), straight + 0.2f);

    // Positive bends fall fast at first in the decay.
    Envelope e(44100.0);
    e.env.setAttackTime(0.001f);
    e.env.setDecayTime(0.01f);
    e.env.setDecayCurve(4.0f);
    e.env.setSustainLevel(0.0f);
    e.env.reset();
    e.env.trigger(true);
    e.runStage();
    float v = 0.0f;
    for (int i = 0; i <= 220; ++i)
        v = e.env.process();
    // The share of the decay still to go, about 0.501. With a bend of 4 the formula below gives
    // about 0.12, where a straight decay would still be near 0.5.
    const float p = 1.0f - 220.0f / 441.0f;
    EXPECT_NEAR(v, (1.0f - std::exp(4.0f * p)) / (1.0f - std::exp(4.0f)), 2.0e-3f);
}

TEST(QMADSR, BendChangedMidStageGlides)
{
    Envelope e(44100.0);
    e.env.setAttackTime(1.0f);
    e.env.trigger(true);
    // Gets the attack under way, so that the new bend meets a running stage.
    e.env.process();
    e.env.setAttackCurve(3.0f);
    EXPECT_EQ(e.env.curve.target, 3.0f);
    e.env.process();
    // One sample later the bend has left 0 but covered only a small part of the way to 3.
    EXPECT_GT(e.env.curve.current, 0.0f);
    EXPECT_LT(e.env.curve.current, 0.1f);
    e.env.setReleaseCurve(2.0f); // not the running stage
    EXPECT_EQ(e.env.curve.target, 3.0f);
}

TEST(QMADSR, ZeroTimesLastOneSampleAndStayFinite)
{
    Envelope e(48000.0);
    e.env.setAttackTime(0.0f);
    e.env.setDecayTime(0.0f);
    e.env.setReleaseTime(0.0f);
    e.env.setSustainLevel(0.3f);
    e.env.reset();
    e.env.trigger(true);
    // With zero times each timed stage still gives one sample, its starting level: 0 for the
    // attack, 1 for the decay and 0.3 for the release, and then exactly 0.
    EXPECT_EQ(e.env.process(), 0.0f);
    EXPECT_EQ(e.env.process(), 1.0f);
    EXPECT_EQ(e.env.process(), 0.3f);
    e.env.release();
    EXPECT_EQ(e.env.process(), 0.3f);
    EXPECT_EQ(e.env.process(), 0.0f);
    EXPECT_TRUE(e.env.done);
}

TEST(QMADSR, FollowsItsDomainRate)
{
    Envelope e(44100.0);
    e.env.setAttackTime(0.01f);
    // The rate doubles after the time was set, so the length must be worked out again: 0.01 s is
    // now 882 samples, not 441.
    e.domain.spu(88200.0);
    e.env.trigger(true);
    EXPECT_NEAR(static_cast<double>(e.runStage().size()), 882.0, 1.0);
}

} // namespace

namespace
{

TEST(QMADSR, ExtremeSettingsStayFiniteAndWithinRange)
{
    // Single-precision exp overflows a little above 88, so 85 is just inside that limit and 200
    // well past it.
    const float bends[] = {-200.0f, -30.0f, 0.0f, 30.0f, 85.0f, 200.0f};
    // 1e-7 s is a tiny fraction of a sample at audio rates, a case apart from exactly zero.
    const float times[] = {0.0f, 1.0e-7f, 0.003f, 0.5f};
    for (double rate : testRates)
        for (float bend : bends)
            for (float t : times)
            {
                Envelope e(rate);
                e.env.setAttackCurve(bend);
                // The opposite sign makes each run combine both directions of bend.
                e.env.setDecayCurve(-bend);
                e.env.setReleaseCurve(bend);
                e.env.setAttackTime(t);
                e.env.setDecayTime(t);
                e.env.setReleaseTime(t);
                e.env.setSustainLevel(0.4f);
                e.env.reset();
                e.env.trigger(true);
                // At 0.6 s the release falls into the sustain for the short times, but into the
                // decay for 0.5 s, where attack and decay together need 1 s. The second half is
                // longer than the longest release, so the envelope must be done by the end.
                const int hold = static_cast<int>(rate * 0.6);
                for (int n = 0; n < 2 * hold; ++n)
                {
                    if (n == hold)
                        e.env.release();
                    const float v = e.env.process();
                    ASSERT_TRUE(isCleanSample(v) && v >= 0.0f && v <= 1.0f)
                        << v << " bend " << bend << " time " << t << " n " << n;
                }
                EXPECT_TRUE(e.env.done);
            }
}

} // namespace
