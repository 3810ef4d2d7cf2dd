/*
 * Checks how the feedback effects mix the stored feedbackFrame into their input, how they limit
 * and smooth the gains, and how the comb filter behaves with that loop around it. Setters store
 * targets; reset() jumps to them, and without it the gains glide while samples are processed.
 * Several tests write feedbackFrame by hand in place of an earlier output. Emptying an effect
 * takes both clear() and clearFeedback(), since they cover different state.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/filters/QMCombFilter.h"
#include "dsp/delays/QMFeedbackEffect.h"
#include "dsp/delays/QMFilteredFeedbackEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// With the right state at zero the two gains show up separately: left is 0.1 + 0.5 x 1 = 0.6 and
// right is -0.2 + 0.25 x 1 = 0.05.
TEST(QMFeedbackEffect, StereoAddsFeedbackAndCrossFeedback)
{
    ScopedMasterRate master(44100.0);
    QMFeedbackEffect fx;
    fx.setFeedback(0.5f);
    fx.setCrossFeedback(0.25f);
    fx.reset();
    fx.feedbackFrame = {1.0f, 0.0f};
    const StereoFrame out = fx.feedbackStereo({0.1f, -0.2f});
    EXPECT_FLOAT_EQ(out.left, 0.1f + 0.5f);
    EXPECT_FLOAT_EQ(out.right, -0.2f + 0.25f);
}

// The right state of 7 is there to expose a leak: 1 + 0.5 x 2 is 2, and a cross-fed 0.25 x 7 would
// make it 3.75.
TEST(QMFeedbackEffect, MonoFeedsBackTheLeftStateWithoutSteppingCrossFeedback)
{
    ScopedMasterRate master(44100.0);
    gam::Domain::master().spu(44100.0);
    QMFeedbackEffect fx;
    fx.setFeedback(0.5f);
    fx.setCrossFeedback(0.25f);
    fx.feedbackFrame = {2.0f, 7.0f};
    fx.reset();
    EXPECT_FLOAT_EQ(fx.feedbackMono(1.0f), 2.0f);

    // The new target differs from 0.25, so a mono call that stepped this smoother would show in
    // its current value.
    fx.setCrossFeedback(0.75f);
    for (int n = 0; n < 100; ++n)
        fx.feedbackMono(0.0f);
    EXPECT_FLOAT_EQ(fx.crossFeedback.current, 0.25f);
}

TEST(QMFeedbackEffect, FeedbackGlidesOverTenMilliseconds)
{
    ScopedMasterRate master(44100.0);
    QMFeedbackEffect fx;
    fx.setFeedback(0.5f);
    fx.feedbackFrame = {1.0f, 1.0f};
    // No reset() was called, so the gain starts from zero and the first output holds just one
    // small step towards 0.5.
    const float first = fx.feedbackStereo({}).left;
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 0.05f);
    for (int n = 0; n < 441; ++n)
        fx.feedbackStereo({});
    EXPECT_GT(fx.feedbackStereo({}).left, 0.495f);
}

TEST(QMFeedbackEffect, LoopGainsTogetherStayBelowOne)
{
    struct Case
    {
        float feedback, cross, heldFeedback, heldCross;
    };
    // A loop that gives back all it took rings for ever, more than that grows; both shrink alike.
    const Case cases[] = {{0.6f, 0.3f, 0.6f, 0.3f},         {1.0f, 0.0f, 0.99f, 0.0f},
                          {-1.0f, 0.0f, -0.99f, 0.0f},      {1.0f, 1.0f, 0.495f, 0.495f},
                          {0.75f, -0.75f, 0.495f, -0.495f}, {0.9f, 0.3f, 0.7425f, 0.2475f}};
    for (const auto& c : cases)
    {
        QMFeedbackEffect fx;
        fx.setFeedback(c.feedback);
        fx.setCrossFeedback(c.cross);
        EXPECT_FLOAT_EQ(fx.feedback.target, c.heldFeedback) << c.feedback << " " << c.cross;
        EXPECT_FLOAT_EQ(fx.crossFeedback.target, c.heldCross) << c.feedback << " " << c.cross;
    }
    // The requested gains have to be kept apart from the scaled targets. After two requests of 0.9
    // both are held at 0.495; lowering one to 0.05 makes the sum 0.95, which fits, so the other
    // returns to its full 0.9.
    QMFeedbackEffect fx;
    fx.setCrossFeedback(0.9f);
    fx.setFeedback(0.9f);
    fx.setFeedback(0.05f);
    EXPECT_FLOAT_EQ(fx.crossFeedback.target, 0.9f) << "a lowered partner gives the other its own value back";
}

// A caller that wants silence needs both calls, because the frame kept by clear() would be fed
// back into the emptied effect.
TEST(QMFeedbackEffect, ClearFeedbackZeroesTheFrameButClearDoesNot)
{
    QMFeedbackEffect fx;
    fx.feedbackFrame = {1.0f, 2.0f};
    fx.clear();
    EXPECT_EQ(fx.feedbackFrame, (StereoFrame{1.0f, 2.0f}));
    fx.clearFeedback();
    EXPECT_EQ(fx.feedbackFrame, (StereoFrame{}));
}

TEST(QMFilteredFeedbackEffect, SaturatesBeforeTheLoopFilters)
{
    ScopedMasterRate master(44100.0);
    QMFilteredFeedbackEffect fx;
    fx.loopFilters.reset();
    float peak = 0.0f;
    for (int n = 0; n < 44100; ++n)
    {
        // Four times the clipping level, so the sine leaves the saturation almost square.
        const float x = 4.0f * std::sin(2.0f * float(M_PI) * 1000.0f * float(n) / 44100.0f);
        const StereoFrame y = fx.feedbackStereo({x, -x});
        // Skips the first 0.1 s, in which the filters and their settings settle.
        if (n > 4410)
            peak = std::max({peak, std::fabs(y.left), std::fabs(y.right)});
    }
    // Hard clip to +-1; the band-limiting pair adds a little overshoot to the square.
    EXPECT_GT(peak, 0.9f);
    EXPECT_LT(peak, 1.3f);
}

TEST(QMFilteredFeedbackEffect, ClearFeedbackSilencesTheLoopFilters)
{
    ScopedMasterRate master(44100.0);
    QMFilteredFeedbackEffect fx;
    fx.loopFilters.reset();
    for (int n = 0; n < 1000; ++n)
    {
        // Unequal, partly constant input leaves different state in the two channels, and the mono
        // call runs on the same filters.
        fx.feedbackStereo({float(n % 7) * 0.1f, -0.3f});
        fx.feedbackMono(0.4f);
    }
    fx.feedbackFrame = {0.5f, 0.5f};
    fx.clearFeedback();
    EXPECT_EQ(fx.feedbackFrame, (StereoFrame{}));
    // Zero in must give exactly zero out; leftover filter state would appear here even with the
    // frame cleared.
    EXPECT_EQ(fx.feedbackStereo({}), (StereoFrame{}));
    EXPECT_EQ(fx.feedbackMono(0.0f), 0.0f);
}

// Output index at which an impulse leaves the comb, with the loop filter faded out.
int combArrival(double frequency, double rate)
{
    ScopedMasterRate master(rate);
    QMCombFilter comb;
    // Jumping avoids a glide in frequency, which would move the delay while the impulse is still
    // inside the line.
    comb.frequency.jumpTo(float(frequency));
    // The loop filter would spread the impulse over several samples and lower its peak below the
    // 1.0 checked at the end.
    comb.loopFilter.enableFader.switchTo(0.0f);
    comb.reset();
    int best = -1;
    float peak = 0.0f;
    for (int n = 0; n < int(rate); ++n)
    {
        const float y = comb.processStereo({n == 0 ? 1.0f : 0.0f, 0.0f}).left;
        // The strict comparison keeps the first of equal peaks; a silent comb leaves best at -1.
        if (std::fabs(y) > peak)
        {
            peak = std::fabs(y);
            best = n;
        }
    }
    EXPECT_NEAR(peak, 1.0f, 1e-3f) << frequency;
    return best;
}

TEST(QMCombFilter, DelaysByOnePeriod)
{
    struct Case
    {
        double frequency, rate;
        int samples;
    };
    // The expected arrival is rate / frequency, for example 48000 / 480 = 100 samples.
    const Case cases[] = {{441.0, 44100.0, 100},
                          {4410.0, 44100.0, 10},
                          {100.0, 44100.0, 441},
                          {44.1, 44100.0, 1000},
                          {480.0, 48000.0, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(combArrival(c.frequency, c.rate), c.samples) << c.frequency << " Hz at " << c.rate;
}

TEST(QMCombFilter, FeedbackRepeatsEveryPeriodPlusOneSample)
{
    ScopedMasterRate master(44100.0);
    QMCombFilter comb;
    comb.frequency.jumpTo(441.0f);
    comb.loopFilter.enableFader.switchTo(0.0f);
    comb.setFeedback(0.5f);
    comb.reset();
    std::vector<float> out(1000);
    for (int n = 0; n < 1000; ++n)
        out[size_t(n)] = comb.processMono(n == 0 ? 1.0f : 0.0f);
    // The feedback frame re-enters one sample later, so the loop is a period
    // plus one sample; the DC blocker lets a lone impulse through at unity.
    EXPECT_NEAR(out[100], 1.0f, 1e-3f);
    // One trip round the loop takes 101 samples and halves the level: 100 + 101 = 201 at 0.5, then
    // 302 at 0.25.
    EXPECT_NEAR(out[201], 0.5f, 2e-2f);
    EXPECT_NEAR(out[302], 0.25f, 2e-2f);
}

TEST(QMCombFilter, ClearEmptiesTheLinesAndFilters)
{
    ScopedMasterRate master(44100.0);
    QMCombFilter comb;
    comb.setFeedback(0.9f);
    comb.reset();
    for (int n = 0; n < 5000; ++n)
        comb.processStereo({0.3f, -0.3f});
    // clear() leaves the feedback frame alone, so without clearFeedback() the last output would
    // re-enter the emptied lines.
    comb.clear();
    comb.clearFeedback();
    for (int n = 0; n < 5000; ++n)
        ASSERT_EQ(comb.processStereo({}), (StereoFrame{})) << n;
}

} // namespace
