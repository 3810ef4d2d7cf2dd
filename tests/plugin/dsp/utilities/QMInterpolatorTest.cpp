/*
 * Checks the one-pole smoother and the classes related to it: a linear ramp, a note glide, a gain
 * and a level meter. The usual method is to set a target and count samples until a given part of
 * the way is covered, then compare with time multiplied by rate. The one-pole covers 99 % in its
 * time, so its coefficient is the 100th root style value exp(ln 0.01 / samples). The rate comes
 * from the master domain unless setDomain() is called. Some tests write fields directly, either to
 * reach an edge or to show that nothing was recomputed.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/utilities/QMInterpolatedGain.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMInterpolatorLinear.h"
#include "dsp/utilities/QMLegatoInterpolator.h"
#include "dsp/utilities/QMMeterAmplitude.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

// Samples a one-pole smoother needs to cover `fraction` of a 0 -> 1 step.
int samplesToReach(QMInterpolator& s, float fraction)
{
    s.jumpTo(0.0f);
    s.setTarget(1.0f);
    for (int n = 1; n < 10000000; ++n)
        if (s.getNextValue() >= fraction)
            return n;
    return -1;
}

TEST(QMInterpolator, ReachesNinetyNinePercentInItsTime)
{
    // The owners' typical times.
    const float times[] = {0.01f, 0.05f, 0.1f, 0.2f, 0.3f, 100.0f / 44100.0f, 1.0f};
    for (double rate : testRates)
        for (float t : times)
        {
            ScopedMasterRate master(rate);
            QMInterpolator s(t, 0.0f);
            // 0.01 s at 44100 Hz gives 441 samples, checked to within 1 % plus one sample.
            const double expected = t * rate;
            const int n = samplesToReach(s, 0.99f);
            EXPECT_NEAR(n, expected, expected * 0.01 + 1.0) << "time " << t << " at " << rate;
        }
}

TEST(QMInterpolator, RcModeReachesSixtyThreePercentInItsTime)
{
    for (double rate : testRates)
    {
        ScopedMasterRate master(rate);
        QMInterpolator s(0.05f, 0.0f);
        s.rcMode = true;
        // Writing the flag does not change the coefficient, so it must be recomputed by hand.
        s.updateCoefficients();
        const double expected = 0.05 * rate;
        // In this mode the time is the time constant, after which 1 - 1/e, about 0.632, of the way
        // is covered.
        EXPECT_NEAR(samplesToReach(s, 0.632f), expected, expected * 0.01) << rate;
    }
}

TEST(QMInterpolator, AsymmetricFallsWithItsOwnTime)
{
    for (double rate : testRates)
    {
        ScopedMasterRate master(rate);
        QMInterpolator s(0.01f, 0.0f);
        // The constructor's time now serves rising values and fallTime falling ones. Both need the
        // recompute below.
        s.asymmetric = true;
        s.fallTime = 0.2f;
        s.updateCoefficients();

        int rise = 0;
        while (s.stepAsymmetric(1.0f) < 0.99f)
            ++rise;
        s.jumpTo(1.0f);
        int fall = 0;
        while (s.stepAsymmetric(0.0f) > 0.01f)
            ++fall;
        // The loops do not count the sample that arrives, hence the added one in both checks.
        EXPECT_NEAR(rise + 1, 0.01 * rate, 0.01 * rate * 0.01 + 1.0);
        EXPECT_NEAR(fall + 1, 0.2 * rate, 0.2 * rate * 0.01 + 1.0);
    }
}

TEST(QMInterpolator, FollowsRateChangesOfItsDomain)
{
    ScopedMasterRate master(44100.0);
    gam::Domain voiceRate(44100.0);
    QMInterpolator s(0.1f, 0.0f);
    s.setDomain(voiceRate);
    const float at441 = s.coefficient;

    // No call is made on the smoother itself: the domain must pass the new rate on. The same 0.1 s
    // now takes 8820 samples, so each step keeps more of the old value.
    voiceRate.spu(88200.0);
    EXPECT_FLOAT_EQ(s.coefficient, std::exp(std::log(0.01f) / 8820.0f));
    EXPECT_GT(s.coefficient, at441);
    EXPECT_NEAR(samplesToReach(s, 0.99f), 8820, 89);
}

TEST(QMInterpolator, ZeroTimeLandsOnTheTargetAtOnce)
{
    ScopedMasterRate master(48000.0);
    QMInterpolator s;
    // A coefficient of 0 keeps nothing of the old value, so a step gives the target exactly.
    EXPECT_EQ(s.coefficient, 0.0f);
    s.setTarget(0.37f);
    EXPECT_EQ(s.getNextValue(), 0.37f);
    EXPECT_EQ(s.stepTo(-2.5f), -2.5f);
}

TEST(QMInterpolator, SetTimeWithTheHeldValueRecomputesNothing)
{
    ScopedMasterRate master(44100.0);
    QMInterpolator s(0.05f, 0.0f);
    // A marker value: it survives only if setTime() leaves early for a time it already holds.
    s.coefficient = 0.123f; // would be overwritten by a recompute
    s.setTime(0.05f);
    EXPECT_EQ(s.coefficient, 0.123f);
    s.setTime(0.01f);
    EXPECT_FLOAT_EQ(s.coefficient, std::exp(std::log(0.01f) / 441.0f));
}

TEST(QMInterpolator, TinyValuesAreFlushedToZero)
{
    ScopedMasterRate master(44100.0);
    QMInterpolator s(0.01f, 0.0f);
    const float pole = s.coefficient;

    // The floor is applied to the stored value before the step, not to the result.
    s.current = 9.0e-7f; // below 1e-6: step starts from 0
    s.target = 0.0f;
    EXPECT_EQ(s.step(), 0.0f);
    s.current = 2.0e-6f;
    EXPECT_FLOAT_EQ(s.step(), 2.0e-6f * pole);

    s.current = -9.0e-7f;
    EXPECT_EQ(s.stepAsymmetric(0.0f), 0.0f);

    s.current = 9.0e-9f; // below 1e-8: stepWithCoefficient stores 0 first
    EXPECT_EQ(s.stepWithCoefficient(1.0f, 0.5f), 0.5f);
    s.current = 5.0e-8f;
    // The floor here is 1e-8, lower than in step(). A value of 5e-8 is therefore halved and not
    // cleared.
    EXPECT_FLOAT_EQ(s.stepWithCoefficient(0.0f, 0.5f), 2.5e-8f);

    // A decay toward 0 ends on exact zero, never in denormals.
    s.jumpTo(1.0f);
    s.setTarget(0.0f);
    // Each 441 steps leave 1 % of the value, so it falls to the floor of 1e-6 after about 1323
    // steps. The rest shows that it stays at 0.
    for (int i = 0; i < 44100; ++i)
        s.step();
    EXPECT_EQ(s.current, 0.0f);
}

// isSettled promises that a step would leave the value as it is, bit for bit: checked against the step
// itself, at the edges where it would not (flushing, signed zeros, infinities, NaN).
TEST(QMInterpolator, SettledMeansTheStepKeepsEveryBit)
{
    ScopedMasterRate master(44100.0);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float current, target;
        bool settled;
    };
    // 1e-6 is settled because the floor clears only smaller values. Below it the value would be
    // cleared and start a new glide. Equal infinities are not settled, since their difference is
    // NaN.
    const Case cases[] = {
        {1.0f, 1.0f, true},          {-0.3f, -0.3f, true},  {1.0e-6f, 1.0e-6f, true}, {0.0f, 0.0f, true},
        {9.0e-7f, 9.0e-7f, false},   {-0.0f, -0.0f, false}, {0.0f, -0.0f, false},     {-0.0f, 0.0f, false},
        {0.5f, 0.5000001f, false},   {inf, inf, false},     {-inf, -inf, false},      {nan, nan, false},
        {1.0e-30f, 1.0e-30f, false},
    };
    // A pole of 0 jumps to the target, while 0.999 barely moves. The answer must not depend on how
    // fast the smoother is.
    for (const float pole : {0.0f, 0.5f, 0.999f})
        for (const auto& c : cases)
        {
            QMInterpolator s(0.01f, 0.0f);
            s.coefficient = pole;
            s.current = c.current;
            s.target = c.target;
            EXPECT_EQ(s.isSettled(), c.settled) << c.current << " to " << c.target;
            const auto before = std::bit_cast<std::uint32_t>(s.current);
            s.step();
            // The promise goes one way only. A value reported as not settled may still keep its
            // bits, as 0 does on the way to -0.
            if (c.settled)
            {
                EXPECT_EQ(std::bit_cast<std::uint32_t>(s.current), before) << c.current;
            }
        }
}

TEST(QMInterpolator, ResetSnapsToTheTarget)
{
    ScopedMasterRate master(44100.0);
    QMInterpolator s(0.3f, 0.0f);
    s.setValue(0.8f);
    s.step();
    ASSERT_LT(s.current, 0.8f);
    s.reset();
    // The snap is exact, and the following step leaves the value where it is.
    EXPECT_EQ(s.current, 0.8f);
    EXPECT_EQ(s.getNextValue(), 0.8f);
}

TEST(QMInterpolatorLinear, RampsInExactlyNSamplesAndLandsOnTheTarget)
{
    struct Case
    {
        float time;
        double rate;
        int steps;
    };
    // The step count is time multiplied by rate, rounded, and at least 1: 44.1 becomes 44 and
    // 0.048 becomes 1.
    const Case cases[] = {
        {0.01f, 44100.0, 441},  {0.01f, 48000.0, 480},  {0.05f, 44100.0, 2205}, {0.05f, 48000.0, 2400},
        {0.001f, 44100.0, 44},  {0.001f, 48000.0, 48},  {0.0f, 44100.0, 1},     {1.0e-6f, 48000.0, 1},
        {0.3f, 44100.0, 13230}, {0.3f, 48000.0, 14400},
    };
    for (const auto& c : cases)
    {
        gam::Domain d(c.rate);
        QMInterpolatorLinear s(c.time, 0.25f);
        s.setDomain(d);
        ASSERT_EQ(s.rampSteps, c.steps) << c.time << " at " << c.rate;

        s.setTarget(-0.75f);
        for (int n = 1; n < c.steps; ++n)
        {
            const float v = s.getNextValue();
            ASSERT_NE(v, -0.75f) << "arrived early at " << n;
            // The way from 0.25 to -0.75 has length 1, so each step takes 1/steps off.
            ASSERT_NEAR(v, 0.25f - n / static_cast<float>(c.steps), 1.0e-4f);
        }
        // The last step must give the target exactly, without the rounding error of the added
        // steps.
        EXPECT_EQ(s.getNextValue(), -0.75f);
        EXPECT_TRUE(s.rampFinished);
        EXPECT_EQ(s.getNextValue(), -0.75f);
    }
}

TEST(QMInterpolatorLinear, RampIsTenSamplesUntilARateIsKnown)
{
    ScopedMasterRate master(44100.0);
    QMInterpolatorLinear s(0.01f, 0.0f);
    // The master rate does not count here: without a domain of its own the ramp keeps a default of
    // 10 steps.
    EXPECT_EQ(s.rampSteps, 10);
    s.setTarget(1.0f);
    for (int n = 1; n < 10; ++n)
        EXPECT_FLOAT_EQ(s.getNextValue(), n * 0.1f);
    EXPECT_EQ(s.getNextValue(), 1.0f);
}

TEST(QMInterpolatorLinear, SameTargetKeepsTheRampAndANewOneRestartsIt)
{
    gam::Domain d(48000.0);
    QMInterpolatorLinear s(0.001f, 0.0f); // 48 samples
    s.setDomain(d);
    s.setTarget(1.0f);
    for (int n = 0; n < 12; ++n)
        s.getNextValue();
    s.setTarget(1.0f);
    // Setting the same target again must not restart the ramp, or a caller that repeats it on each
    // block would delay the arrival.
    EXPECT_EQ(s.rampCounter, 12);

    const float from = s.current;
    // A new target starts a full 48 steps from the present 0.25, however much of the old ramp was
    // left.
    s.setValue(-1.0f);
    for (int n = 1; n < 48; ++n)
        ASSERT_NEAR(s.getNextValue(), from + (-1.0f - from) * n / 48.0f, 1.0e-5f);
    EXPECT_EQ(s.getNextValue(), -1.0f);
}

TEST(QMInterpolatorLinear, RateChangeMidRampRestartsFromTheCurrentValue)
{
    gam::Domain d(44100.0);
    QMInterpolatorLinear s(0.001f, 0.0f); // 44 samples
    s.setDomain(d);
    s.setTarget(1.0f);
    for (int n = 0; n < 20; ++n)
        s.getNextValue();
    const float from = s.current;
    // The old ramp had 24 steps to go. The new rate does not rescale them but begins a whole ramp
    // of 48 from the value reached.
    d.spu(48000.0); // 48 samples from here
    EXPECT_EQ(s.rampSteps, 48);
    for (int n = 1; n < 48; ++n)
        ASSERT_NEAR(s.getNextValue(), from + (1.0f - from) * n / 48.0f, 1.0e-5f);
    EXPECT_EQ(s.getNextValue(), 1.0f);
}

TEST(QMInterpolatorLinear, JumpAndOnePoleWritesKeepTheRampConsistent)
{
    gam::Domain d(44100.0);
    QMInterpolatorLinear s(0.001f, 0.0f);
    s.setDomain(d);
    s.setTarget(1.0f);
    s.getNextValue();
    s.jumpTo(0.5f);
    EXPECT_EQ(s.getNextValue(), 0.5f);
    // The ramp's own target follows the jump; otherwise the next value would head back to 1.
    EXPECT_EQ(s.rampTarget, 0.5f);

    // A one-pole style write of the target becomes a fresh linear ramp.
    s.stepTo(0.0f);
    EXPECT_EQ(s.rampTarget, 0.0f);
    // stepTo() already took the first of the 44 steps, so the loop takes 42 and the last one is
    // checked below.
    for (int n = 2; n < 44; ++n)
        s.getNextValue();
    EXPECT_EQ(s.getNextValue(), 0.0f);
    EXPECT_TRUE(s.rampFinished);
}

TEST(QMLegatoInterpolator, ConstantRateGlideScalesWithTheNoteDistance)
{
    for (double rate : testRates)
    {
        gam::Domain d(rate);
        QMLegatoInterpolator s(0.01f, 0.0f);
        s.setDomain(d);
        s.setConstantRate(true);

        // The distance is taken between two successive notes, so a first note is needed to measure
        // from.
        s.setNote(60);
        s.setNote(61);
        EXPECT_EQ(s.noteDistance, 1);
        const int oneSemitone = samplesToReach(s, 0.99f);
        s.setNote(73);
        s.setNote(61);
        EXPECT_EQ(s.noteDistance, 12);
        const int octave = samplesToReach(s, 0.99f);
        EXPECT_NEAR(oneSemitone, 0.01 * rate, 0.01 * rate * 0.01 + 1.0);
        // The glide time is multiplied by the distance in semitones: at 44100 Hz one takes 441
        // samples and twelve take 5292.
        EXPECT_NEAR(octave, 12.0 * oneSemitone, 12.0 * oneSemitone * 0.01);

        const float pole = s.coefficient;
        // A marker that a recompute would overwrite.
        s.coefficient = 0.25f;
        s.setNote(61); // unchanged note: nothing recomputed
        EXPECT_EQ(s.coefficient, 0.25f);
        s.coefficient = pole;
    }
}

TEST(QMLegatoInterpolator, ZeroDistanceOrFreeRateModes)
{
    gam::Domain d(44100.0);
    QMLegatoInterpolator s(0.1f, 0.0f);
    s.setDomain(d);
    s.setNote(5);
    s.setNote(5);
    const float freePole = s.coefficient;
    EXPECT_FLOAT_EQ(freePole, std::exp(std::log(0.01f) / 4410.0f));

    s.setNote(17);
    EXPECT_EQ(s.coefficient, freePole); // free mode ignores the distance

    // Set directly, because only the recompute in the next call is of interest. Zero semitones
    // give a glide of no length, hence the coefficient 0.
    s.noteDistance = 0;
    s.setConstantRate(true);
    EXPECT_EQ(s.coefficient, 0.0f); // a glide over no distance is immediate
}

TEST(QMInterpolatedGain, AppliesOneStepPerCall)
{
    ScopedMasterRate master(44100.0);
    QMInterpolatedGain g(0.01f, 1.0f);
    g.setTarget(0.0f);
    const float pole = g.coefficient;
    // Both channels share one step from 1 toward 0, which leaves the pole as the gain. A step per
    // channel would give the right side the pole squared.
    const auto out = g.processStereo({0.5f, -1.0f});
    EXPECT_FLOAT_EQ(out.left, 0.5f * pole);
    EXPECT_FLOAT_EQ(out.right, -pole);
    EXPECT_FLOAT_EQ(g.processMono(1.0f), pole * pole);
}

TEST(QMMeterAmplitude, SilenceReadsTheFloor)
{
    ScopedMasterRate master(44100.0);
    QMMeterAmplitude m(0.2f, 0.0f);
    EXPECT_EQ(m.levelDb, -120.0f);
    EXPECT_EQ(m.stepTo(0.0f), -120.0f);
    // 1e-6 is exactly -120 dB, so the floor joins the scale without a jump.
    EXPECT_EQ(m.stepTo(1.0e-6f), -120.0f);

    const float follower = m.current;
    m.jumpTo(1.0e-6f);
    EXPECT_EQ(m.levelDb, -120.0f);
    m.jumpTo(-0.5f);
    // The sign is dropped before the conversion: 0.5 is about -6.02 dB.
    EXPECT_NEAR(m.levelDb, -6.0206f, 1.0e-3f);
    EXPECT_EQ(m.current, follower); // jumpTo leaves the follower alone
}

TEST(QMMeterAmplitude, PeakModeRisesAtOnceAndFallsExponentially)
{
    for (double rate : testRates)
    {
        ScopedMasterRate master(rate);
        QMMeterAmplitude m(0.2f, 0.0f);
        m.peakMode = true;
        EXPECT_FLOAT_EQ(m.stepTo(-0.5f), 20.0f * std::log10(0.5f));
        // The peak is taken over in one sample, as a magnitude; the coefficient applies only to
        // the fall.
        EXPECT_EQ(m.current, 0.5f);

        const float fallen = m.stepTo(0.0f);
        EXPECT_FLOAT_EQ(m.current, 0.5f * m.coefficient);
        EXPECT_LT(fallen, 20.0f * std::log10(0.5f));

        int n = 1;
        // 0.005 is 1 % of the peak 0.5, which the fall reaches after its 0.2 s. The count starts
        // at 1 for the step taken above.
        while (m.current > 0.005f)
        {
            m.stepTo(0.0f);
            ++n;
        }
        EXPECT_NEAR(n, 0.2 * rate, 0.2 * rate * 0.01 + 1.0);
    }
}

TEST(QMMeterAmplitude, StereoLevelsFeedTheirMean)
{
    ScopedMasterRate master(44100.0);
    QMMeterAmplitude m; // time 0: follows at once
    // In the meter the two arguments are the left and right levels, whose mean is 0.5; the second
    // is not a coefficient as in the smoother.
    EXPECT_FLOAT_EQ(m.stepWithCoefficient(0.25f, 0.75f), 20.0f * std::log10(0.5f));
    m.reset();
    EXPECT_FLOAT_EQ(m.levelDb, 20.0f * std::log10(m.target));
}

// A deferred meter keeps its level and converts when read: its reading is the one stepTo would have
// stored after every sample, in every mode.
TEST(QMMeterAmplitude, DeferredReadingEqualsTheSteppedOne)
{
    ScopedMasterRate master(48000.0);
    // Mode 0 is the plain follower, 1 holds peaks, and 2 falls with its own time.
    for (const int mode : {0, 1, 2})
    {
        QMMeterAmplitude stepped(0.3f, 0.0f), deferred(0.3f, 0.0f);
        deferred.deferred = true;
        for (auto* m : {&stepped, &deferred})
        {
            m->peakMode = mode == 1;
            if (mode == 2)
            {
                m->asymmetric = true;
                m->fallTime = 0.05f;
                m->updateCoefficients();
            }
        }
        EXPECT_EQ(deferred.reading(), QMMeterAmplitude::floorDb);
        for (int i = 0; i < 20000; ++i)
        {
            // A burst, then a decay into silence.
            const float x = i < 5000 ? 0.8f * std::sin(0.01f * float(i)) : (i == 9000 ? -0.25f : 0.0f);
            // The stepped meter converts to decibels at each sample. The deferred one only moves
            // its level and leaves the logarithm to reading().
            stepped.stepTo(x);
            deferred.stepLevel(x);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(deferred.reading()),
                      std::bit_cast<std::uint32_t>(stepped.levelDb.load()))
                << "mode " << mode << " sample " << i;
        }
        // A jump bypasses stepLevel(), so the deferred reading must pick it up as well.
        deferred.jumpTo(0.5f);
        stepped.jumpTo(0.5f);
        EXPECT_EQ(deferred.reading(), stepped.reading());
    }
}

} // namespace
