/*
 * Checks what QMBufferFreeze plays back while live, frozen, reversed, smoothed and resized. The
 * loop tests record a ramp whose value encodes the frame number, so dividing an output by the
 * slope tells which frame was read. The smoothing test records a constant instead, so that a drop
 * in level can come from nothing but the fade at the loop point. Throughout, the size is set
 * before reset() and the material is recorded before setFrozen(true).
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/delays/QMBufferFreeze.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

constexpr double rate = 44100.0;

// A ramp that rises by `slope` per sample, recorded for two seconds, then frozen.
struct FrozenRamp
{
    // Setting the size before reset() makes the loop start at that size; a size set afterwards
    // would glide. The checks are EXPECT because ASSERT returns from the function, which a
    // constructor does not permit.
    FrozenRamp(float seconds, bool reverse, bool smooth)
    {
        freeze.setSize(seconds);
        freeze.reset();
        freeze.setReverse(reverse);
        freeze.setSmooth(smooth);
        for (int n = 0; n < recorded; ++n)
            EXPECT_FLOAT_EQ(freeze.process(ramp(n)), ramp(n));
        freeze.setFrozen(true);
    }

    static float ramp(int n) { return float(n) * slope; }

    // Small enough that the last recorded value, 88199 x 1e-5, is about 0.88 and stays within full
    // scale.
    static constexpr float slope = 1e-5f;
    // Two seconds at 44.1 kHz, twice the longest loop tested.
    static constexpr int recorded = 88200;
    QMBufferFreeze freeze;
};

TEST(QMBufferFreeze, LiveInputPassesUnchanged)
{
    ScopedMasterRate master(rate);
    QMBufferFreeze freeze;
    for (int n = 0; n < 1000; ++n)
    {
        const float x = std::sin(0.01f * float(n));
        ASSERT_FLOAT_EQ(freeze.process(x), x);
    }
}

TEST(QMBufferFreeze, LoopRepeatsTheLastSizeSeconds)
{
    for (float seconds : {0.25f, 0.5f, 1.0f})
    {
        ScopedMasterRate master(rate);
        FrozenRamp f(seconds, false, false);
        const int loop = int(std::lround(seconds * rate));
        std::vector<float> out;
        for (int n = 0; n < 3 * loop; ++n)
            out.push_back(f.freeze.process(0.0f) / FrozenRamp::slope);
        // After the 0.01 s crossfade the loop reads recorded - loop + k, k = 0..loop-1, again and again.
        // The sample that lands within the last sample-width of a loop reads
        // between the newest frame and the write position, so skip it.
        for (int n = 441; n < 3 * loop; ++n)
        {
            const int k = n % loop;
            if (k == 0 || k == loop - 1)
                continue;
            // For 0.5 s the loop is 22050 frames, so output 22060 has k = 10 and should read frame
            // 88200 - 22050 + 10 = 66160.
            const double expected = FrozenRamp::recorded - loop + k;
            ASSERT_NEAR(out[size_t(n)], expected, 2.0) << seconds << " at " << n;
        }
        // Each loop starts over at its first frame: the loop length.
        std::vector<int> starts;
        // The first pass starts inside the crossfade and is skipped, so three passes yield two
        // starts. The gap of more than 10 samples keeps neighbours that both fall within the 1.5
        // tolerance from counting twice.
        for (int n = 442; n < 3 * loop; ++n)
            if (std::fabs(out[size_t(n)] - float(FrozenRamp::recorded - loop)) < 1.5f &&
                (starts.empty() || n - starts.back() > 10))
                starts.push_back(n);
        // Has to stop the test on failure, since the next line indexes both entries.
        ASSERT_EQ(starts.size(), 2u) << seconds;
        EXPECT_NEAR(starts[1] - starts[0], loop, 1) << seconds;
    }
}

TEST(QMBufferFreeze, ReverseLoopRunsBackwards)
{
    ScopedMasterRate master(rate);
    FrozenRamp f(0.5f, true, false);
    const int loop = 22050;
    int falling = 0, total = 0;
    float last = 0.0f;
    for (int n = 0; n < 3 * loop; ++n)
    {
        const float y = f.freeze.process(0.0f) / FrozenRamp::slope;
        if (n > 441)
        {
            ASSERT_GE(y, FrozenRamp::recorded - loop - 2.0f);
            ASSERT_LE(y, FrozenRamp::recorded + 2.0f);
            falling += y < last;
            ++total;
        }
        last = y;
    }
    // A backward loop rises just where it starts over, at outputs 22050 and 44100. The limit lets
    // at most four samples fail to fall.
    EXPECT_GT(falling, total - 5);
}

TEST(QMBufferFreeze, SmoothLoopDipsToSilenceAtEachLoopPoint)
{
    ScopedMasterRate master(rate);
    QMBufferFreeze freeze;
    freeze.setSize(0.5f);
    freeze.reset();
    for (int n = 0; n < 44100; ++n)
        freeze.process(1.0f);
    // The input stays at 1 after freezing, so the crossfade from live to loop does not change the
    // level either.
    freeze.setFrozen(true);
    std::vector<float> out;
    for (int n = 0; n < 3 * 22050; ++n)
        out.push_back(freeze.process(1.0f));
    const int dip = 441; // 0.01 s
    for (int k = 1; k < 3; ++k)
    {
        const int loopPoint = k * 22050;
        float lowest = 1.0f;
        for (int n = loopPoint - 5; n <= loopPoint + 5; ++n)
            lowest = std::min(lowest, out[size_t(n)]);
        EXPECT_LT(lowest, 0.01f) << k;
        // Between two dips the gain must be back at exactly one; for k = 1 that covers outputs
        // 22496 to 43653.
        for (int n = loopPoint + dip + 5; n < loopPoint + 22050 - dip - 5; ++n)
            ASSERT_FLOAT_EQ(out[size_t(n)], 1.0f) << n;
    }
}

TEST(QMBufferFreeze, SizeChangeGlidesTheLoop)
{
    ScopedMasterRate master(rate);
    QMBufferFreeze freeze;
    freeze.setSize(0.5f);
    freeze.reset();
    freeze.setFrozen(true);
    freeze.setSize(0.25f);
    // The threshold still follows the old size, 1 - 0.02 = 0.98, because the current size has not
    // moved yet. Using the new target at once would give 0.96.
    EXPECT_FLOAT_EQ(freeze.fadeThreshold, 1.0f - 0.01f / 0.5f);
    freeze.setSize(0.25f); // the same target again changes nothing
    EXPECT_FLOAT_EQ(freeze.fadeThreshold, 1.0f - 0.01f / 0.5f);
    for (int n = 0; n < 441; ++n)
        freeze.process(0.0f);
    // After 0.01 s the size is still on its way; a further 0.3 s brings it within 0.003 s of the
    // target.
    EXPECT_GT(freeze.size.current, 0.25f);
    EXPECT_LT(freeze.size.current, 0.5f);
    for (int n = 0; n < int(0.3 * rate); ++n)
        freeze.process(0.0f);
    EXPECT_NEAR(freeze.size.current, 0.25f, 0.003f);
}

} // namespace
