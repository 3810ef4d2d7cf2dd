/*
 * Drives an ADSR envelope one sample at a time and checks stage lengths, levels, bends and state
 * changes against values worked out by hand. A small fixture ties each envelope to its own sample
 * rate and collects the samples of one stage, so tests walk through attack, decay, sustain and
 * release in order. The settings come first, then reset() to make them current, then trigger(). A
 * release is only noted by release() and takes effect in the following process() call. The later
 * tests run scripted changes through two paths, a reference formula or a second envelope, and
 * demand identical results.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/utilities/QMADSR.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// One envelope with a private sample rate, so a test can change the rate without touching other
// envelopes.
struct Envelope
{
    // The envelope is attached before any time is set, so that seconds turn into steps at this
    // rate.
    explicit Envelope(double rate) : domain(rate) { env.setDomain(domain); }

    // Processes until the stage changes; returns the outputs of the stage,
    // the last one being the sample that ended it.
    std::vector<float> runStage(int limit = 1000000)
    {
        std::vector<float> out;
        // After release() the stage still names the old one until process() runs. Taking the
        // release stage here keeps the loop from stopping after its first sample, when the stage
        // switches.
        const int s = env.releasePending ? static_cast<int>(QMADSR::releaseStage) : env.stage;
        // At least one sample is processed before the stage is checked. The limit ends the loop in
        // a stage that does not finish by itself, such as a held sustain.
        do
            out.push_back(env.process());
        while (env.stage == s && !env.done && static_cast<int>(out.size()) < limit);
        return out;
    }

    // Declared before the envelope, since members are destroyed in reverse order: the envelope
    // goes first, while the domain it is attached to still exists.
    gam::Domain domain;
    QMADSR env;
};

TEST(QMADSR, SilentUntilTriggered)
{
    Envelope e(44100.0);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(e.env.process(), 0.0f);
    // A new envelope counts as finished, and processing it does not start a stage.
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
            e.env.setDecayTime(t * 2.0f);
            e.env.setReleaseTime(t * 0.5f);
            e.env.setSustainLevel(0.5f);
            // Makes the settings current before the start. Without it the sustain level could
            // still be gliding when the hold below asks for exactly 0.5.
            e.env.reset();
            e.env.trigger(true);

            const auto attack = e.runStage();
            ASSERT_EQ(e.env.stage, QMADSR::decayStage);
            const auto decay = e.runStage();
            ASSERT_EQ(e.env.stage, QMADSR::sustainStage);
            // Sustain has no length of its own, so a fixed number of samples is taken instead of
            // calling runStage().
            for (int i = 0; i < 100; ++i)
                ASSERT_EQ(e.env.process(), 0.5f);
            e.env.release();
            const auto release = e.runStage();
            EXPECT_TRUE(e.env.done);

            // For 0.005 s at 44100 Hz this gives 220.5, 441 and 110.25 samples. The tolerance of
            // 0.2 % plus one sample covers the rounding to whole samples and the drift of an
            // accumulated phase.
            const double expect[] = {t * rate, 2.0 * t * rate, 0.5 * t * rate};
            const std::size_t got[] = {attack.size(), decay.size(), release.size()};
            for (int s = 0; s < 3; ++s)
                EXPECT_NEAR(static_cast<double>(got[s]), expect[s], expect[s] * 0.002 + 1.0)
                    << "stage " << s << " time " << t << " at " << rate;
        }
}

// Each output belongs to the phase before that sample's advance. The sample that completes a stage
// therefore still lies one step short of the end level, which first appears on the next sample.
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
        // Rise per sample of a straight attack. At 44100 Hz it is 1/441, so the samples run from 0
        // to 440/441, about 0.9977, and the peak of 1 is left to the decay.
        const float step = static_cast<float>(1.0 / (0.01 * rate));
        EXPECT_EQ(attack.front(), 0.0f);
        EXPECT_LT(attack.back(), 1.0f);
        EXPECT_GE(attack.back(), 1.0f - 1.01f * step);
        for (std::size_t n = 1; n < attack.size(); ++n)
            ASSERT_NEAR(attack[n] - attack[n - 1], step, step * 1.0e-3f);

        const auto decay = e.runStage();
        EXPECT_EQ(decay.front(), 1.0f); // the peak comes on the first decay sample
        EXPECT_GT(decay.back(), 0.25f);
        // The first sustain sample has exactly the sustain level, as the decay stopped just above
        // it.
        EXPECT_EQ(e.env.process(), 0.25f);

        e.env.release();
        const auto release = e.runStage();
        EXPECT_EQ(release.front(), 0.25f);
        EXPECT_GT(release.back(), 0.0f);
        // The release falls from 0.25 to 0, so its last sample is about one step high: 0.25/1323
        // at 44100 Hz, with 1 % allowed for rounding.
        EXPECT_LT(release.back(), 0.25f * 1.01f / (0.03f * static_cast<float>(rate)));
        EXPECT_EQ(e.env.process(), 0.0f);
    }
}

// In both AD modes the envelope skips the sustain. The flag decides whether it ends after the
// decay or goes on into the release.
TEST(QMADSR, ADModeReleasesOrEndsAfterTheDecay)
{
    for (bool endAfterDecay : {false, true})
    {
        Envelope e(48000.0);
        e.env.setSustainLevel(0.6f);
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
            // Ending after the decay needs a decay that goes down to 0, so the mode overrides the
            // 0.6 set before and after it.
            EXPECT_EQ(e.env.sustain.target, 0.0f);
            EXPECT_GT(decay.back(), 0.0f); // the decay's last level
            // 1 ms at 48 kHz is 48 samples, so the last decay sample stands about 1/48 above 0.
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
            // The release takes over the last output as its start level, which makes this join
            // exact: the level is repeated once and there is no jump.
            EXPECT_EQ(release.front(), decay.back());
            EXPECT_NEAR(static_cast<double>(release.size()), 48.0, 1.0);
            EXPECT_TRUE(e.env.done);
        }
    }
}

// A release and a trigger may arrive between the same two samples. The release wins whatever the
// call order, unless it is cancelled before the next process().
TEST(QMADSR, PendingReleaseWinsOverTriggerUnlessCancelled)
{
    for (bool cancel : {false, true})
    {
        Envelope e(44100.0);
        e.env.setAttackTime(0.01f);
        e.env.trigger(true);
        for (int i = 0; i < 100; ++i)
            e.env.process();
        // After 100 samples of a 441 sample attack this is about 99/441, or 0.22, far enough from
        // both 0 and 1 to show a jump.
        const float level = e.env.output;

        e.env.release();
        // With false the attack starts from the present level; with true it would start again from
        // 0.
        e.env.trigger(false);
        if (cancel)
            e.env.cancelRelease();
        // The pending release is acted on here, so the stage can only be checked after this call.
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
    // Half of a 4410 sample attack, which leaves the level near 0.5.
    for (int i = 0; i < 2205; ++i)
        level = e.env.process();
    e.env.release();
    EXPECT_EQ(e.env.process(), level);
    EXPECT_EQ(e.env.startLevel, level);
    const auto release = e.runStage();
    // The first release sample was already taken above, hence the added one. The release keeps its
    // full 441 samples although it starts from about half the peak.
    EXPECT_NEAR(static_cast<double>(release.size()) + 1.0, 441.0, 2.0);
}

// A setting for the running stage glides, so the level or slope does not jump, while one for a
// later stage is ready when that stage begins.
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
    // With 4410 samples to cover 99 % of the way, one step covers about 0.1 % of the distance of
    // 0.5, giving roughly 0.5005.
    const float first = e.env.process();
    EXPECT_GT(first, 0.5f);
    EXPECT_LT(first, 0.51f);
    int n = 1;
    // 0.995 is 99 % of the way from 0.5 to 1. The sample that gets there is not counted by the
    // loop, hence n + 1 below.
    while (e.env.process() < 0.995f)
        ++n;
    EXPECT_NEAR(n + 1, 4410, 45); // 99 % of the way in 0.1 s

    // A decay time set during the attack applies from the start of the decay.
    e.env.setDecayTime(0.05f);
    e.env.setSustainLevel(0.0f);
    e.env.trigger(true);
    // Replaces the 0.05 s set before the trigger. The decay must then take 441 samples, not 2205,
    // with no glide left over from the old time.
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
    // The glide is tried from long to short, from short to long, and between two long times whose
    // steps both lie below the floor: 1/7056000 is about 1.4e-7, against a floor of 1e-6.
    const Case cases[] = {{20.0f, 0.002f, 0.2}, {0.002f, 20.0f, 20.0}, {20.0f, 19.0f, 20.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " s to " << c.to << " s");
        Envelope e(352800.0);
        e.env.setAttackTime(0.001f);
        e.env.setDecayTime(0.001f);
        e.env.setReleaseTime(c.from);
        e.env.trigger(true);
        // The two calls pass the attack and the decay, leaving the envelope in its sustain.
        e.runStage();
        e.runStage();
        e.env.release();
        for (int i = 0; i < 100; ++i) // into the release, short of its 2 ms
            e.env.process();
        e.env.setReleaseTime(c.to);
        // Ten percent more than the longest allowed rest. A stalled phase then shows up as a
        // failed check and not as an endless loop.
        const auto limit = static_cast<int>(c.seconds * 352800.0 * 1.1);
        const auto rest = e.runStage(limit);
        EXPECT_TRUE(e.env.done) << "still releasing after " << rest.size() << " samples";
        // For the 20 s targets at least 705600 samples must remain, so the stage may not be cut
        // short. For the short target the bound is 0, which leaves only the upper limit to test.
        EXPECT_GT(static_cast<double>(rest.size()), 0.1 * c.seconds * 352800.0 * (c.to < 1.0f ? 0.0 : 1.0));
    }
}

TEST(QMADSR, CurveBendsShapeTheStagesAndTinyBendsAreStraight)
{
    // Returns the attack level at a sample index counted from 0. The loop takes one sample more
    // than the index because the first output belongs to phase 0.
    auto attackAt = [](float bend, int samples)
    {
        Envelope e(44100.0);
        e.env.setAttackTime(0.01f);
        e.env.setAttackCurve(bend);
        e.env.trigger(true);
        float v = 0.0f;
        for (int i = 0; i <= samples; ++i)
            v = e.env.process();
        return v;
    };
    const float straight = attackAt(0.0f, 220);
    EXPECT_NEAR(straight, 220.0f / 441.0f, 1.0e-4f);
    // Equality is exact because a bend this small takes the straight path. The curve formula would
    // divide two differences close to zero.
    EXPECT_EQ(attackAt(1.0e-6f, 220), straight);
    // At phase 220/441 a bend of 4 gives about 0.12 and a bend of -4 about 0.88, against 0.499 for
    // the straight line.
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
    // The decay is bent over the remaining part of the stage, which falls from 1 to 0. At p =
    // 0.501 the formula gives about 0.12, well below the straight line.
    const float p = 1.0f - 220.0f / 441.0f;
    EXPECT_NEAR(v, (1.0f - std::exp(4.0f * p)) / (1.0f - std::exp(4.0f)), 2.0e-3f);
}

TEST(QMADSR, BendChangedMidStageGlides)
{
    Envelope e(44100.0);
    e.env.setAttackTime(1.0f);
    e.env.trigger(true);
    e.env.process();
    // The attack is already running, so the new bend becomes a target to glide to. The small range
    // below shows that one sample moves it only slightly.
    e.env.setAttackCurve(3.0f);
    EXPECT_EQ(e.env.curve.target, 3.0f);
    e.env.process();
    EXPECT_GT(e.env.curve.current, 0.0f);
    EXPECT_LT(e.env.curve.current, 0.1f);
    e.env.setReleaseCurve(2.0f); // not the running stage
    // The smoother serves the running stage. A bend for another stage must not pull it away from
    // 3.
    EXPECT_EQ(e.env.curve.target, 3.0f);
}

// A stage of no length still takes one sample and gives its start level: 0, then the peak 1, then
// the sustain level, and the release repeats 0.3 before the silence.
TEST(QMADSR, ZeroTimesLastOneSampleAndStayFinite)
{
    Envelope e(48000.0);
    e.env.setAttackTime(0.0f);
    e.env.setDecayTime(0.0f);
    e.env.setReleaseTime(0.0f);
    e.env.setSustainLevel(0.3f);
    e.env.reset();
    e.env.trigger(true);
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
    // The rate doubles after the attack time was set. The envelope must recompute its step by
    // itself, giving 882 samples and not 441.
    e.domain.spu(88200.0);
    e.env.trigger(true);
    EXPECT_NEAR(static_cast<double>(e.runStage().size()), 882.0, 1.0);
}

} // namespace

namespace
{

TEST(QMADSR, ExtremeSettingsStayFiniteAndWithinRange)
{
    // A float exponential overflows a little above 88. The list thus holds bends below that edge,
    // close to it and far past it, in both directions.
    const float bends[] = {-200.0f, -30.0f, 0.0f, 30.0f, 85.0f, 200.0f};
    const float times[] = {0.0f, 1.0e-7f, 0.003f, 0.5f};
    for (double rate : testRates)
        for (float bend : bends)
            for (float t : times)
            {
                Envelope e(rate);
                e.env.setAttackCurve(bend);
                // The opposite sign makes one run meet both directions of each bend.
                e.env.setDecayCurve(-bend);
                e.env.setReleaseCurve(bend);
                e.env.setAttackTime(t);
                e.env.setDecayTime(t);
                e.env.setReleaseTime(t);
                e.env.setSustainLevel(0.4f);
                e.env.reset();
                e.env.trigger(true);
                // 0.6 s is longer than the longest stage of 0.5 s. The second half therefore holds
                // a complete release, which the check for done relies on.
                const int hold = static_cast<int>(rate * 0.6);
                for (int n = 0; n < 2 * hold; ++n)
                {
                    if (n == hold)
                        e.env.release();
                    const float v = e.env.process();
                    // A NaN fails both comparisons, so the range check rejects it as well.
                    ASSERT_TRUE(isCleanSample(v) && v >= 0.0f && v <= 1.0f)
                        << v << " bend " << bend << " time " << t << " n " << n;
                }
                EXPECT_TRUE(e.env.done);
            }
}

// What a one-pole smoother's next step gives, worked out beside it (values below 1e-6 flush to 0).
float nextStep(const QMInterpolator& s)
{
    // The smoother is only read, not advanced, so this must be called before the process() that
    // takes the same step.
    const float c = std::fabs(s.current) < 1.0e-6f ? 0.0f : s.current;
    return (c - s.target) * s.coefficient + s.target;
}

// The stage's level from its phase, bend and levels, both exponentials computed afresh at every sample.
float referenceLevel(int stage, float p, float c, float startLevel, float s)
{
    // Both branches describe the same curve from 0 at u = 0 to 1 at u = 1. The first has numerator
    // and denominator divided by exp(bend), so that no term grows past the float range for large
    // positive bends.
    auto shape = [](float u, float bend)
    {
        if (bend > 80.0f)
            return (std::exp(-bend) - std::exp(bend * (u - 1.0f))) / (std::exp(-bend) - 1.0f);
        return (1.0f - std::exp(bend * u)) / (1.0f - std::exp(bend));
    };
    // At a bend of 0 the curve formula is 0/0, so bends this small use the phase directly.
    const bool straight = std::fabs(c) < 1.0e-5f;
    float out;
    // The attack covers only what is left up to 1. From a start level of 0.3, half of a straight
    // attack gives 0.3 + 0.5 * 0.7 = 0.65. The results are compared exactly, so regrouping the
    // terms here can break the test through rounding alone.
    if (stage == QMADSR::attackStage)
        out = startLevel + (straight ? p : shape(p, c)) * (1.0f - startLevel);
    else if (stage == QMADSR::decayStage)
        out = s + (straight ? 1.0f - p : shape(1.0f - p, c)) * (1.0f - s);
    else
        out = startLevel * (straight ? 1.0f - p : shape(1.0f - p, c));
    return out < 1.0e-30f ? 0.0f : out;
}

// The setting or event that a scripted change carries out, turned into calls by apply().
enum Action
{
    release,
    retrigger,
    retriggerFromZero,
    attackCurve,
    decayCurve,
    releaseCurve,
    sustainLevel,
    attackTime,
    decayTime
};
// Takes effect before the sample with index `at` is processed. The value is ignored for a release
// and for both retriggers.
struct Change
{
    int at;
    Action action;
    float value;
};
// Start bends plus a script of changes. Changes with the same index are applied in list order.
struct BendCase
{
    const char* name;
    float attackCurve, decayCurve, releaseCurve;
    std::vector<Change> changes;
};

// Bends held, gliding and past the overflow guard, times and sustain changed mid-stage, releases and
// retriggers: over 1400 samples at 44.1 kHz of stages 5 to 8 ms long.
const std::vector<BendCase>& bendCases()
{
    // At 44.1 kHz the attack ends near sample 220 and an unchanged decay near 573. Changes at 100
    // thus fall in the attack, those from 320 to 520 in the decay, and a release at 900 in the
    // sustain.
    static const std::vector<BendCase> cases{
        {"held bends", 3.0f, -4.0f, 5.0f, {{900, release, 0.0f}}},
        {"bends past the overflow guard", 85.0f, 120.0f, 90.0f, {{900, release, 0.0f}}},
        {"attack bend gliding mid-stage",
         2.0f,
         -2.0f,
         2.0f,
         {{100, attackCurve, -6.0f}, {900, release, 0.0f}}},
        {"decay bend crossing the guard mid-stage",
         1.0f,
         60.0f,
         1.0f,
         {{350, decayCurve, 100.0f}, {900, release, 0.0f}}},
        {"sustain level moving in the decay",
         -1.0f,
         -3.0f,
         7.0f,
         {{320, sustainLevel, 0.2f}, {900, release, 0.0f}}},
        {"times changed mid-stage",
         -2.0f,
         3.0f,
         1.0f,
         {{100, attackTime, 0.009f}, {520, decayTime, 0.003f}, {900, release, 0.0f}}},
        {"release mid-attack, then a retrigger from the level",
         4.0f,
         4.0f,
         -4.0f,
         {{150, release, 0.0f}, {400, retrigger, 0.0f}, {700, releaseCurve, 3.0f}, {800, release, 0.0f}}},
        {"the same bend for two stages, then a retrigger from zero",
         3.0f,
         3.0f,
         3.0f,
         {{500, release, 0.0f}, {700, retriggerFromZero, 0.0f}}},
        {"bends near straight", 2.0e-5f, -1.0e-5f, 1.5e-5f, {{900, release, 0.0f}}},
    };
    return cases;
}

void apply(QMADSR& e, const Change& change)
{
    switch (change.action)
    {
    case release:
        e.release();
        break;
    case retrigger:
    case retriggerFromZero:
        // The two retriggers differ only in this argument: true restarts from 0, false from the
        // present level.
        e.trigger(change.action == retriggerFromZero);
        break;
    case attackCurve:
        e.setAttackCurve(change.value);
        break;
    case decayCurve:
        e.setDecayCurve(change.value);
        break;
    case releaseCurve:
        e.setReleaseCurve(change.value);
        break;
    case sustainLevel:
        e.setSustainLevel(change.value);
        break;
    case attackTime:
        e.setAttackTime(change.value);
        break;
    case decayTime:
        e.setDecayTime(change.value);
        break;
    }
}

// Brings an envelope to the first sample of a case. Both comparison tests start here, so their
// sample indices mean the same.
void startBendCase(Envelope& e, const BendCase& c)
{
    e.env.setAttackTime(0.005f);
    e.env.setDecayTime(0.008f);
    e.env.setReleaseTime(0.006f);
    e.env.setAttackCurve(c.attackCurve);
    e.env.setDecayCurve(c.decayCurve);
    e.env.setReleaseCurve(c.releaseCurve);
    e.env.setSustainLevel(0.5f);
    e.env.reset();
    e.env.trigger(true);
}

// The bend's own exponentials are kept while the bend holds: every sample must still give the bits of the
// full arithmetic, through bends that glide, jump across the overflow guard, retriggers and releases.
TEST(QMADSR, KeptCurveTermsGiveTheBitsOfTheFullArithmetic)
{
    for (const auto& c : bendCases())
    {
        SCOPED_TRACE(c.name);
        Envelope e(44100.0);
        startBendCase(e, c);
        int moving = 0;
        for (int n = 0; n < 1400; ++n)
        {
            for (const auto& change : c.changes)
                if (change.at == n)
                    apply(e.env, change);
            // The formula covers moving stages only. With a release pending, the stage and start
            // level read here would be replaced inside process(), so that sample is passed over.
            if (e.env.releasePending || e.env.done || e.env.stage == QMADSR::sustainStage)
            {
                e.env.process();
                continue;
            }
            // Everything the formula needs is read before process(), which advances the phase and
            // may change the stage.
            const int stage = e.env.stage;
            const float phase = e.env.phase;
            const float start = e.env.startLevel;
            // The bend and the sustain level are stepped before the output is computed, so the
            // formula takes their next values, not the present ones.
            const float bend = nextStep(e.env.curve);
            const float sustain = stage == QMADSR::decayStage ? nextStep(e.env.sustain) : 0.0f;
            const float out = e.env.process();
            ++moving;
            ASSERT_EQ(out, referenceLevel(stage, phase, bend, start, sustain))
                << "sample " << n << " stage " << stage;
        }
        // Guards against a script that skips nearly all samples and passes without comparing much.
        EXPECT_GT(moving, 600);
    }
}

// Spans of frames give the levels and leave the state of as many process() calls, bit for bit: spans of 1 to
// 64 frames, across stage ends, through every bend case (the changes come between spans).
TEST(QMADSR, SpansGiveTheBitsOfSampleBySample)
{
    // The lengths repeat after 184 samples, which differs from the stage lengths, so stage ends
    // fall at varied places within the spans.
    const int lengths[] = {64, 1, 7, 33, 2, 64, 13};
    for (const auto& c : bendCases())
    {
        SCOPED_TRACE(c.name);
        // Each envelope has its own domain and gets the same calls. Only the way of processing
        // differs.
        Envelope single(44100.0), spans(44100.0);
        startBendCase(single, c);
        startBendCase(spans, c);
        std::vector<float> levels(64);
        int n = 0;
        for (int span = 0; n < 1400; ++span)
        {
            for (const auto& change : c.changes)
                if (change.at == n)
                {
                    apply(single.env, change);
                    apply(spans.env, change);
                }
            // A span ends before the next change.
            int length = lengths[span % 7];
            // With a change at 100 and n at 72, the span of 33 is cut to 28. Changes at n were
            // already applied and are left out, so the length stays at least 1 and the loop moves
            // on.
            for (const auto& change : c.changes)
                if (change.at > n)
                    length = std::min(length, change.at - n);
            spans.env.processSpan(levels.data(), length);
            for (int k = 0; k < length; ++k)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(levels[(size_t)k]),
                          std::bit_cast<std::uint32_t>(single.env.process()))
                    << "sample " << n + k;
            n += length;
            // Equal outputs alone could hide a state that drifts apart later, so the state is
            // compared after every span.
            ASSERT_EQ(spans.env.stage, single.env.stage);
            ASSERT_EQ(spans.env.done, single.env.done);
            // Comparing the bits also tells 0 from -0, which a float comparison treats as equal.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(spans.env.phase),
                      std::bit_cast<std::uint32_t>(single.env.phase));
            ASSERT_EQ(std::bit_cast<std::uint32_t>(spans.env.output),
                      std::bit_cast<std::uint32_t>(single.env.output));
            ASSERT_EQ(std::bit_cast<std::uint32_t>(spans.env.increment.current),
                      std::bit_cast<std::uint32_t>(single.env.increment.current));
        }
    }
}

} // namespace
