/*
 * Exercises a reverb of four feedback delay lines with an early line and output diffusers,
 * checking derived sizes and gains as well as rendered sound. Sizes follow from the master rate
 * and the maximum room at construction, while later room changes only move targets that the lines
 * glide to. Tests that listen to the output call audible first, which sets the parameters and then
 * jumps to them with reset. The flush tests follow the fade, the gradual emptying of the buffers
 * and the return of sound. The last test compares the ring's interpolated read with a reference
 * based on fmod.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/delays/QMGigaDelayLine.h"
#include "dsp/reverbs/QMGigaReverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace
{

// Enough audible settings to hear any tail that is left.
void audible(QMGigaReverb& r)
{
    // reset has to come last: it moves the gliding values straight to the targets set above, so a
    // test does not begin in the middle of a one-second glide.
    r.setRoomSize(100.0);
    r.setReverbTime(5.0);
    r.setDamping(0.3);
    r.setInputBandwidth(0.8);
    r.setEarlyLevel(-6.0);
    r.setTailLevel(-6.0);
    r.reset();
}

TEST(QMGigaReverb, NetworkSizesAtTheReferenceRate)
{
    ScopedMasterRate master(44100.0);
    auto r = std::make_unique<QMGigaReverb>(300.0);
    EXPECT_EQ(r->sampleRate, 44100);
    // 44100 x 300 x 0.00294 = 38896.2, the longest line in samples for a 300 room; the line
    // lengths below are rounded from fractions of it.
    EXPECT_NEAR(r->maxDelay, 38896.2, 1e-6);

    const std::array<int, 4> lengths{38896, 31758, 27503, 24599};
    const std::array<int, 4> taps{15952, 11673, 6033, 5};
    const std::array<int, 4> left{3780, 2880, 10782, 6696};
    const std::array<int, 4> right{3780, 2718, 10170, 7470};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(r->lineLengths[i], lengths[i]) << i;
        // All four buffers have the longest length plus 1000 spare samples, whatever length the
        // line itself uses.
        EXPECT_EQ(r->lines[i].size, 38896 + 1000) << i;
        // Taps are a fraction of the longest length plus 5: 38896.2 x 0.41 rounds to 15947, giving
        // 15952, and the last tap is the bare 5.
        EXPECT_EQ(r->tapPositions[i], taps[i]) << i;
        EXPECT_EQ(r->leftDiffusers[i].size, left[i]) << i;
        EXPECT_EQ(r->rightDiffusers[i].size, right[i]) << i;
    }
    EXPECT_EQ(r->earlyLine.size, 704000);

    // A rate change rebuilds for the new rate with a one-second early line.
    gam::Domain::master().spu(44100.0);
    EXPECT_EQ(r->earlyLine.size, 44100);
    // The stored room here is 50, so the target is 6482.7 rounded to 6483, far below the 38896 the
    // glide starts from.
    EXPECT_EQ(r->lineLengths[0], int(std::nearbyint(44100 * 50 * 0.00294))); // gliding to the stored room
    EXPECT_EQ(r->lines[0].lengthSmoother.current, 38896.0f);                 // from the maximum room
}

TEST(QMGigaReverb, TakesTheRateOfItsDomainAtConstruction)
{
    ScopedMasterRate master(48000.0);
    auto r = std::make_unique<QMGigaReverb>(300.0);
    EXPECT_EQ(r->sampleRate, 48000);
    EXPECT_NEAR(r->maxDelay, 48000 * 300 * 0.00294, 1e-6);
    // alpha decays by 60 dB over the reverb time at 48 kHz, not 44.1 kHz.
    r->setReverbTime(2.0);
    EXPECT_NEAR(std::pow(r->alpha, 2.0 * 48000.0), 0.001, 1e-9);
}

TEST(QMGigaReverb, DiffusersKeepAtLeastOneSample)
{
    // At 1 Hz a room of 1 is only 0.00294 samples long, so plain rounding would give diffusers of
    // size 0.
    for (double rate : {1.0, 100.0, 2000.0})
    {
        ScopedMasterRate master(rate);
        auto r = std::make_unique<QMGigaReverb>(1.0);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_GE(r->leftDiffusers[i].size, 1) << rate;
            EXPECT_GE(r->rightDiffusers[i].size, 1) << rate;
        }
        // The room of 100 asked for in audible is cut to this reverb's maximum of 1.
        audible(*r);
        float left = 1.0f, right = 1.0f;
        r->processStereo(left, right);
        for (int n = 0; n < 1000; ++n)
        {
            // processStereo writes its output into its arguments, so both must be zeroed again or
            // the output would be fed back as input.
            left = right = 0.0f;
            r->processStereo(left, right);
            ASSERT_TRUE(std::isfinite(left) && std::isfinite(right)) << rate;
        }
    }
}

TEST(QMGigaReverb, SettersClampAsDocumented)
{
    ScopedMasterRate master(44100.0);
    auto r = std::make_unique<QMGigaReverb>(300.0);
    r->setRoomSize(0.5);
    EXPECT_EQ(r->roomSize, 1.0);
    r->setRoomSize(1000.0);
    EXPECT_EQ(r->roomSize, 300.0);
    r->setReverbTime(0.01);
    EXPECT_EQ(r->reverbTime, 0.1);
    r->setReverbTime(1000.0);
    EXPECT_EQ(r->reverbTime, 360.0);
    // Levels are given in decibels and stored as factors: -90 becomes exactly 0, -20 becomes 0.1,
    // and values above 0 dB stop at 1.
    r->setEarlyLevel(-90.0);
    EXPECT_EQ(r->earlyLevel, 0.0);
    r->setEarlyLevel(6.0);
    EXPECT_EQ(r->earlyLevel, 1.0);
    r->setTailLevel(-20.0);
    EXPECT_NEAR(r->tailLevel, 0.1, 1e-12);
    r->setDamping(2.0);
    EXPECT_EQ(r->damperCoefficients[3], 1.0);
    r->setInputBandwidth(-1.0);
    EXPECT_EQ(r->inputCoefficient, 1.0);
    // NaN compares false with everything, so it could slip through simple range tests; the stored
    // room must remain a usable number.
    r->setRoomSize(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(r->roomSize, 300.0);

    // The constructor limits its maximum room to 1..10000, which also bounds the buffers allocated
    // from it.
    EXPECT_EQ(QMGigaReverb(0.1).maxRoomSize, 1.0);
    EXPECT_EQ(QMGigaReverb(1.0e6).maxRoomSize, 10000.0);
}

TEST(QMGigaReverb, RoomSizeRetargetsLengthsTapsAndGains)
{
    ScopedMasterRate master(44100.0);
    auto r = std::make_unique<QMGigaReverb>(300.0);
    r->setReverbTime(3.0);
    r->setRoomSize(100.0);
    const double largest = 44100.0 * 100.0 * 0.00294; // 12965.4
    EXPECT_EQ(r->lineLengths[0], 12965);
    // 12965.4 x 0.81649 = 10586.1, so 10586; the factor applies to the unrounded longest length,
    // not to 12965.
    EXPECT_EQ(r->lineLengths[1], int(std::nearbyint(largest * 0.81649)));
    EXPECT_EQ(r->tapPositions[0], int(std::nearbyint(largest * 0.41)) + 5);
    EXPECT_EQ(r->tapPositions[3], 5);
    // A line's gain is the decay over its own length, with alpha as the factor per sample, so
    // lines of different length die away at the same rate. The sign is negative for the line and
    // positive for its tap.
    EXPECT_NEAR(r->lineGains[0], -std::pow(r->alpha, 12965.0), 1e-12);
    EXPECT_NEAR(r->tapGains[0], std::pow(r->alpha, double(r->tapPositions[0])), 1e-12);
    EXPECT_EQ(r->lines[0].lengthSmoother.target, 12965.0f);
    // The glide takes a second.
    r->processMono(0.0f);
    // lineLengths holds the new target at once, but the length in use has barely left 38896 after
    // one sample.
    EXPECT_GT(r->lines[0].lengthSmoother.current, 38000.0f);
    r->reset();
    EXPECT_EQ(r->lines[0].lengthSmoother.current, 12965.0f);
}

TEST(QMGigaReverb, MonoAveragesTheTwoOutputsAndStereoFeedsTheAverage)
{
    ScopedMasterRate master(44100.0);
    // a runs in stereo, b takes the same signal in mono, and c gets it doubled on the left only.
    // The average of 2x and 0 is exactly x in float, so c must match a bit for bit.
    auto a = std::make_unique<QMGigaReverb>(300.0);
    auto b = std::make_unique<QMGigaReverb>(300.0);
    auto c = std::make_unique<QMGigaReverb>(300.0);
    for (auto* r : {a.get(), b.get(), c.get()})
        audible(*r);
    bool differ = false;
    for (int n = 0; n < 30000; ++n)
    {
        const float x = n < 100 ? std::sin(0.3f * float(n)) : 0.0f;
        float l1 = x, r1 = x;
        a->processStereo(l1, r1);
        EXPECT_NEAR(b->processMono(x), (l1 + r1) * 0.5f, 1e-6f) << n;
        float l2 = 2.0f * x, r2 = 0.0f;
        c->processStereo(l2, r2);
        EXPECT_EQ(l1, l2);
        EXPECT_EQ(r1, r2);
        differ = differ || l1 != r1;
    }
    EXPECT_TRUE(differ); // the two output diffusers decorrelate
}

TEST(QMGigaReverb, FlushFadesOutEmptiesTheBuffersAndFadesBackWithoutTheOldTail)
{
    ScopedMasterRate master(44100.0);
    auto r = std::make_unique<QMGigaReverb>(300.0);
    audible(*r);
    for (int n = 0; n < 20000; ++n)
        r->processMono(std::sin(0.05f * float(n)));

    r->setFlush(true);
    float first = 0.0f;
    // -1 means the output has not gone silent yet. Once it is exactly 0 on both sides it must stay
    // so for the rest of the second.
    int silentFrom = -1;
    for (int n = 0; n < 44100; ++n)
    {
        float l = 0.0f, rr = 0.0f;
        r->processStereo(l, rr);
        if (n == 0)
            first = std::fabs(l) + std::fabs(rr);
        if (l == 0.0f && rr == 0.0f && silentFrom < 0)
            silentFrom = n;
        if (silentFrom >= 0)
        {
            ASSERT_TRUE(l == 0.0f && rr == 0.0f) << n;
        }
    }
    // Sound in the first flushed sample shows that the output fades instead of being cut.
    EXPECT_GT(first, 0.0f);
    // The fade reaches 1e-4 after about 0.1 s (twice its 99 % time).
    EXPECT_GT(silentFrom, 2000);
    EXPECT_LT(silentFrom, 6000);
    EXPECT_TRUE(r->isCleared());
    EXPECT_FALSE(r->isClearing());

    r->setFlush(false);
    // Silent input for a second after the flush must give exact zeros; a remnant in a line or
    // diffuser would reappear here as the output fades back in.
    for (int n = 0; n < 44100; ++n)
    {
        float l = 0.0f, rr = 0.0f;
        r->processStereo(l, rr);
        ASSERT_EQ(l, 0.0f) << n;
        ASSERT_EQ(rr, 0.0f) << n;
    }
    // And it sounds again.
    float l = 1.0f, rr = 1.0f;
    r->processStereo(l, rr);
    EXPECT_NE(l, 0.0f);
}

TEST(QMGigaReverb, EmptyingIsSpreadOverSamplesAndTheOutputStaysSilentMeanwhile)
{
    ScopedMasterRate master(44100.0);
    auto r = std::make_unique<QMGigaReverb>(300.0);
    // This must precede the filling, since a rate change rebuilds the network. It also shortens
    // the early line from 704,000 samples to 44,100, which the limit of 100 samples below relies
    // on.
    gam::Domain::master().spu(44100.0); // prepared: a one-second early line
    audible(*r);
    for (int n = 0; n < 20000; ++n)
        r->processMono(std::sin(0.05f * float(n)));

    // Flush off before the quiet point: the buffers still hold the tail.
    r->setFlush(true);
    // 100 samples is well short of the 2000 or more the fade needs, so the flush is withdrawn
    // while the tail is still in the buffers.
    for (int n = 0; n < 100; ++n)
        r->processMono(0.0f);
    r->setFlush(false);
    EXPECT_TRUE(r->isClearing());
    int samples = 0;
    // The cap of 10,000 ends the loop if emptying never finishes.
    while (r->isClearing() && samples < 10000)
    {
        // The input is 1 throughout, so the zero buffers checked below also show that nothing is
        // stored during the emptying.
        EXPECT_EQ(r->processMono(1.0f), 0.0f);
        ++samples;
    }
    EXPECT_GT(samples, 10); // not in one sample
    EXPECT_LT(samples, 100);
    for (const auto& line : r->lines)
        for (double v : line.buffer)
            ASSERT_EQ(v, 0.0);
    for (double v : r->earlyLine.buffer)
        ASSERT_EQ(v, 0.0);

    // clear is spread the same way.
    for (int n = 0; n < 20000; ++n)
        r->processMono(0.3f);
    r->clear();
    EXPECT_EQ(r->processMono(0.3f), 0.0f);
    EXPECT_TRUE(r->isClearing());
}

TEST(QMGigaReverb, ANonFiniteInputDoesNotCirculate)
{
    ScopedMasterRate master(44100.0);
    auto r = std::make_unique<QMGigaReverb>(300.0);
    audible(*r);
    r->processMono(1.0f);
    // In a feedback network one stored NaN would come back on every trip. The 44,100 samples that
    // follow cover more than three trips of the longest line, 12,965 samples.
    r->processMono(std::numeric_limits<float>::quiet_NaN());
    r->processMono(std::numeric_limits<float>::infinity());
    for (int n = 0; n < 44100; ++n)
    {
        float l = n < 1000 ? 0.5f : 0.0f, rr = l;
        r->processStereo(l, rr);
        ASSERT_TRUE(std::isfinite(l) && std::isfinite(rr)) << n;
    }
}

// The ring's read wraps any length into the ring, as a read through fmod does: lengths within the ring,
// past it by one or several rings, negative and not finite, at every write position.
TEST(QMGigaDelayLine, ReadWrapsEveryLengthLikeTheRemainder)
{
    QMGigaDelayLine line;
    line.resize(7);
    // Multiples of 1/8 are exact in binary, so the values written carry no rounding of their own.
    for (int i = 0; i < 7; ++i)
        line.write(double(i + 1) * 0.125);
    const float lengths[] = {0.0f,
                             0.5f,
                             1.0f,
                             6.75f,
                             7.0f,
                             7.25f,
                             13.5f,
                             14.0f,
                             20.25f,
                             -0.5f,
                             -3.0f,
                             -8.25f,
                             1.0e9f,
                             std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    for (int w = 0; w < 7; ++w)
    {
        line.writeIndex = w;
        for (const float length : lengths)
        {
            // Evaluated in float and in this order because the results are compared exactly. With
            // writeIndex 0 and length 7.25, e is -0.25, whole -1 and frac 0.75, so the read blends
            // slot 6 with slot 0.
            const float e = float(line.size) + (float(line.writeIndex) - length);
            const float whole = std::floor(e);
            const float frac = e - whole;
            double r = std::fmod(double(whole), double(line.size));
            // An infinite or NaN length makes the remainder NaN, which must not be converted to an
            // index. Slot 0 is used, and frac, also NaN, still makes the expected value NaN.
            if (!std::isfinite(r))
                r = 0.0;
            // fmod keeps the sign of its first argument, so -1 has to become 6.
            if (r < 0.0)
                r += double(line.size);
            const int i = std::min(int(r), line.size - 1);
            const int j = i + 1 < line.size ? i + 1 : 0;
            const double expected =
                line.buffer[size_t(i)] * (1.0 - double(frac)) + line.buffer[size_t(j)] * double(frac);
            const double got = line.read(length);
            // NaN is not equal to itself, so EXPECT_EQ would fail even when both sides agree.
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(got)) << length;
            else
                EXPECT_EQ(got, expected) << "length " << length << " at " << w;
        }
    }
}

} // namespace
