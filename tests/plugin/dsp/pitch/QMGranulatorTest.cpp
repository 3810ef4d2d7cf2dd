/*
 * Tests a granulator made of two parts: a stereo ring two seconds long that each process call
 * writes unless it is frozen, and a cloud that starts grains reading from that ring. An
 * accumulator in the cloud decides when a grain starts, and its fall marks the start. The tests
 * set the cloud's fields directly, often holding rate and accumulator at 0 to fill the ring
 * without grains and then freezing it, so that grains read known content. Both clear and a sample
 * rate change put default settings back, so a test's own settings have to come afterwards.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/pitch/QMGranulator.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace
{

// A granulator at 44.1 kHz with its cloud set to one grain at a time.
struct GranulatorFixture : ::testing::Test
{
    // A fixed seed makes the random deviations the same in each run.
    GranulatorFixture() { gran.getGrainCloud().seed(12345); }

    // Must stay declared before gran: members are built in order, and the granulator sizes its
    // ring from the master rate while it is constructed.
    ScopedMasterRate master{44100.0};
    QMGranulator gran;
};

TEST_F(GranulatorFixture, SynchronousGrainsStartEveryInterval)
{
    QMGrainCloud& cloud = gran.getGrainCloud();
    // The rate is in grains per sample, so 10 / 44100 starts one every 4410 samples.
    cloud.rate = 10.0 / 44100.0;
    cloud.interval = cloud.rate;
    cloud.grainLength = 4410;
    std::vector<int> starts;
    for (int n = 0; n < 44100; ++n)
    {
        const double before = cloud.accumulator;
        gran.processStereo({0.1f, 0.1f});
        // The accumulator climbs from sample to sample and falls back only when a grain starts.
        if (cloud.accumulator < before)
            starts.push_back(n);
    }
    ASSERT_GE(starts.size(), 9u);
    EXPECT_EQ(starts[0], 0);
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR(starts[i] - starts[i - 1], 4410, 1) << i;
    // The grain length equals the interval, so one grain ends as the next begins.
    EXPECT_LE(cloud.activeGrainCount(), 1);
}

TEST_F(GranulatorFixture, GrainWindowStartsAndEndsAtZero)
{
    QMGrainCloud& cloud = gran.getGrainCloud();
    // Fill the ring with ones, then freeze it.
    cloud.rate = 0.0;
    cloud.interval = 0.0;
    cloud.accumulator = 0.0;
    for (int n = 0; n < 88200; ++n)
        gran.processStereo({1.0f, 1.0f});
    gran.setFreeze(1.0f);
    // A full accumulator starts a grain on the next sample, and a rate of 1 / 10000 keeps a second
    // one out of the 4410 samples collected.
    cloud.accumulator = 1.0;
    cloud.grainLength = 4410;
    cloud.rate = 1.0 / 10000.0;
    std::vector<float> out;
    for (int n = 0; n < 4410; ++n)
        out.push_back(gran.processStereo({}).left);
    // 0.5 x (0.5 - 0.5 cos(2 pi age / length)) over one grain of ones.
    EXPECT_EQ(out[0], 0.0f);
    // Half-way through the grain the window is 1, which leaves the gain of 0.5 on a ring of ones.
    EXPECT_NEAR(out[2205], 0.5f, 1e-6f);
    EXPECT_NEAR(out[4409], 0.25f * (1.0f - std::cos(2.0f * float(M_PI) * 4409.0f / 4410.0f)), 1e-6f);
    // The grain retires on the same call that plays its last sample, age 4409.
    EXPECT_EQ(cloud.activeGrainCount(), 0);
}

TEST_F(GranulatorFixture, FreezeKeepsOrReplacesTheRing)
{
    for (int n = 0; n < 100; ++n)
        gran.processStereo({0.25f, -0.25f});
    EXPECT_FLOAT_EQ(gran.getBuffer().sample(50, 0), 0.25f);
    EXPECT_FLOAT_EQ(gran.getBuffer().sample(50, 1), -0.25f);

    gran.setFreeze(1.0f);
    // 88200 frames are one full turn of the ring, so frame 50 would have been overwritten if
    // freezing did not stop the writer.
    for (int n = 0; n < 88200; ++n)
        gran.processStereo({0.75f, 0.75f});
    EXPECT_FLOAT_EQ(gran.getBuffer().sample(50, 0), 0.25f);

    gran.setFreeze(0.0f);
    // Another full turn reaches frame 50 wherever the writer stood when the ring was released.
    for (int n = 0; n < 88200; ++n)
        gran.processStereo({0.75f, 0.5f});
    EXPECT_FLOAT_EQ(gran.getBuffer().sample(50, 0), 0.75f);
    EXPECT_FLOAT_EQ(gran.getBuffer().sample(50, 1), 0.5f);
}

TEST_F(GranulatorFixture, BadInputIsStoredAsZero)
{
    // 1e-40 is a denormal, below the smallest normal float of about 1.2e-38, and has to be flushed
    // like the NaN and the infinity.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         1e-40f};
    for (float x : bad)
    {
        // The write index counts interleaved samples, two to a frame. It has to be read before the
        // call, since the call moves it on.
        const int frame = gran.getBuffer().getWriteIndex() / 2;
        gran.processStereo({x, -x});
        EXPECT_EQ(gran.getBuffer().sample(frame, 0), 0.0f) << x;
        EXPECT_EQ(gran.getBuffer().sample(frame, 1), 0.0f) << x;
    }
    const int frame = gran.getBuffer().getWriteIndex() / 2;
    gran.processMono(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(gran.getBuffer().sample(frame, 0), 0.0f);
}

TEST_F(GranulatorFixture, BackwardGrainsAndBackwardPosition)
{
    QMGrainCloud& cloud = gran.getGrainCloud();
    // A ring holding a rising ramp, frozen.
    cloud.rate = 0.0;
    cloud.interval = 0.0;
    cloud.accumulator = 0.0;
    // Each frame holds its own position divided by the ring length, so a falling read value means
    // that the grain moves backwards.
    for (int n = 0; n < 88200; ++n)
        gran.processStereo({float(n) / 88200.0f, 0.0f});
    gran.setFreeze(1.0f);

    cloud.position = 44100.0;
    cloud.pitch = -1.0;
    cloud.speed = -0.5;
    cloud.grainLength = 1000;
    cloud.rate = 1.0 / 2000.0;
    cloud.accumulator = 1.0;
    float last = 0.0f;
    int falling = 0;
    for (int n = 0; n < 1000; ++n)
    {
        const float y = gran.processStereo({}).left;
        // The window rises over the first half, so compare the read itself via the ratio.
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * n / 1000.0);
        // At n = 0 the window is 0 and the ratio has no value; the last sample, where it is almost
        // 0, is left out as well.
        if (n > 0 && n < 999)
        {
            const float read = float(y / (0.5 * w));
            falling += read < last;
            last = read;
        }
    }
    // The first comparison is against 0 and cannot count, which leaves 997 that can; the bound
    // allows a few for rounding near the ends of the window.
    EXPECT_GT(falling, 990);
    // The position moves by speed on each sample: 1000 * -0.5 = -500.
    EXPECT_NEAR(cloud.position, 44100.0 - 500.0, 1e-9);

    // The start position wraps below 0 into the ring.
    cloud.position = 0.25;
    gran.processStereo({});
    // 0.25 - 0.5 = -0.25, which wraps to 88199.75.
    EXPECT_NEAR(cloud.position, 88200.0 - 0.25, 1e-9);
}

TEST_F(GranulatorFixture, ZeroSettingsNeverHang)
{
    QMGrainCloud& cloud = gran.getGrainCloud();
    struct Case
    {
        double pitch;
        int length;
        double rate;
    };
    const Case cases[] = {
        {0.0, 4410, 30.0 / 44100.0}, {1.0, 0, 30.0 / 44100.0}, {1.0, 4410, 0.0}, {0.0, 0, 0.0}};
    for (const Case& c : cases)
    {
        // clear restores the default settings, so it has to come before the values of the case.
        gran.clear();
        cloud.pitch = c.pitch;
        cloud.grainLength = c.length;
        cloud.rate = c.rate;
        cloud.interval = c.rate;
        // A full accumulator asks for a grain at once, even in the cases whose rate is 0.
        cloud.accumulator = 1.0;
        for (int n = 0; n < 20000; ++n)
        {
            const StereoFrame y = gran.processStereo({0.5f, -0.5f});
            ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right));
            // Mono and stereo calls alternate on one pool, so grains started by one path are also
            // carried on by the other.
            ASSERT_TRUE(std::isfinite(gran.processMono(0.5f)));
        }
    }
    // A rate that leaves 0 starts grains again.
    cloud.rate = 30.0 / 44100.0;
    const double before = cloud.accumulator;
    // The zero length of the last case still applies, so starts are counted by the fall of the
    // accumulator and not by active grains.
    int started = 0;
    for (int n = 0; n < 44100; ++n)
    {
        const double a = cloud.accumulator;
        gran.processStereo({});
        started += cloud.accumulator < a;
    }
    // One second at 30 grains per second gives about 30 starts; 25 leaves room for a late first
    // one.
    EXPECT_GE(started, 25) << before;
}

TEST_F(GranulatorFixture, NegativeLengthsRetire)
{
    QMGrainCloud& cloud = gran.getGrainCloud();
    cloud.grainLength = -500;
    cloud.rate = 0.01;
    // About 100 grains start in this run, one per 100 samples. If a negative length never met the
    // end condition, they would pile up in the pool.
    for (int n = 0; n < 10000; ++n)
    {
        gran.processStereo({0.3f, 0.3f});
        ASSERT_LE(cloud.activeGrainCount(), 1) << n;
    }
}

TEST_F(GranulatorFixture, PositionStaysInsideTheRing)
{
    QMGrainCloud& cloud = gran.getGrainCloud();
    // At 1e9 frames a sample the position passes the ring over 11000 times in one step, so adding
    // or subtracting one ring length would not bring it back inside.
    for (double speed : {12345.678, -9876.5, 0.5, 1e9})
    {
        cloud.speed = speed;
        for (int n = 0; n < 1000; ++n)
        {
            gran.processStereo({0.1f, 0.1f});
            ASSERT_GE(cloud.position, 0.0);
            ASSERT_LT(cloud.position, 88200.0);
        }
    }
}

TEST_F(GranulatorFixture, OutputStaysBoundedWithAFullPool)
{
    QMGrainCloud& cloud = gran.getGrainCloud();
    // A grain is due about every second sample and lasts around 20000, so requests far outrun
    // retirements and the pool has to fill up.
    cloud.rate = 0.5;
    cloud.rateDeviation = 1.0;
    cloud.grainLength = 20000;
    cloud.sizeDeviation = 0.9;
    cloud.pitchDeviation = 2.0;
    cloud.positionDeviation = 1.0;
    cloud.spread = 0.8;
    int most = 0;
    for (int n = 0; n < 20000; ++n)
    {
        const float x = (n % 2 == 0) ? 1.0f : -1.0f;
        const StereoFrame y = gran.processStereo({x, -x});
        most = std::max(most, cloud.activeGrainCount());
        // With input of magnitude 1, a window of at most 1 and the gain of 0.5, one grain adds no
        // more than 0.5.
        ASSERT_LE(std::fabs(y.left), 0.5f * float(QMGrainCloud::poolSize));
        ASSERT_LE(std::fabs(y.right), 0.5f * float(QMGrainCloud::poolSize));
    }
    EXPECT_EQ(most, QMGrainCloud::poolSize);
}

TEST_F(GranulatorFixture, ClearRestoresDefaultsInPlaceWithoutAllocating)
{
    QMGrainCloud& cloud = gran.getGrainCloud();
    cloud.rate = 0.3;
    cloud.grainLength = 777;
    cloud.speed = 3.0;
    for (int n = 0; n < 1000; ++n)
        gran.processStereo({0.5f, 0.5f});
    // Without a grain playing here, the count of 0 after clear would prove nothing.
    ASSERT_GT(cloud.activeGrainCount(), 0);
    {
        // clear has to be fit for an audio thread, where a call into the allocator can block, so
        // neither allocations nor frees are accepted.
        ScopedAllocationCounter counter;
        gran.clear();
        EXPECT_EQ(counter.allocations(), 0u);
        EXPECT_EQ(counter.frees(), 0u);
    }
    // The cloud is reset in place, so a reference taken earlier remains valid.
    EXPECT_EQ(&gran.getGrainCloud(), &cloud);
    EXPECT_EQ(cloud.activeGrainCount(), 0);
    // 1470 samples, a thirtieth of a second, and not the 4410 that a newly built granulator starts
    // with.
    EXPECT_EQ(cloud.grainLength, 44100 / 30);
    EXPECT_DOUBLE_EQ(cloud.rate, 30.0 / 44100.0);
    EXPECT_DOUBLE_EQ(cloud.speed, 0.2);
    EXPECT_EQ(cloud.accumulator, 1.0);
    EXPECT_EQ(gran.getBuffer().sample(10, 0), 0.0f);
    EXPECT_EQ(gran.getBuffer().getWriteIndex(), 0);
}

TEST(QMGranulator, ConstructionAndRateChangeDefaults)
{
    ScopedMasterRate master(44100.0);
    QMGranulator gran;
    EXPECT_EQ(gran.getBuffer().getFrames(), 88200);
    // The values set at construction differ from those after clear or a rate change, so the two
    // sets are checked separately.
    EXPECT_EQ(gran.getGrainCloud().grainLength, 4410);
    EXPECT_DOUBLE_EQ(gran.getGrainCloud().speed, 0.5);
    EXPECT_DOUBLE_EQ(gran.getGrainCloud().rate, 51.0 / 44100.0);

    // Only a rate change re-sizes the ring.
    gam::Domain::master().spu(48000.0);
    EXPECT_EQ(gran.getBuffer().getFrames(), 96000);
    // 48000 / 30 = 1600: the length follows the new rate, as does the ring, which still holds two
    // seconds.
    EXPECT_EQ(gran.getGrainCloud().grainLength, 1600);
    EXPECT_DOUBLE_EQ(gran.getGrainCloud().rate, 30.0 / 48000.0);
    EXPECT_DOUBLE_EQ(gran.getGrainCloud().speed, 0.2);
}

TEST(QMGranulator, MonoGrainsEndNearThePosition)
{
    ScopedMasterRate master(44100.0);
    QMGranulator gran;
    QMGrainCloud& cloud = gran.getGrainCloud();
    cloud.seed(3);
    cloud.rate = 0.0;
    cloud.interval = 0.0;
    cloud.accumulator = 0.0;
    // Mark one frame of the left channel and freeze.
    for (int n = 0; n < 88200; ++n)
        gran.processMono(n == 40000 ? 1.0f : 1e-3f);
    gran.setFreeze(1.0f);
    cloud.position = 40100.0;
    // At speed 0 the cloud's position stays put, so the start of the grain depends only on the
    // position and the length.
    cloud.speed = 0.0;
    cloud.grainLength = 200;
    cloud.rate = 1.0 / 1000.0;
    cloud.accumulator = 1.0;
    // The grain reads frames 39900..40099: the marked frame half-way, at the window's peak.
    int peak = -1;
    float best = 0.0f;
    for (int n = 0; n < 200; ++n)
    {
        const float y = gran.processMono(0.0f);
        if (y > best)
        {
            best = y;
            peak = n;
        }
    }
    EXPECT_EQ(peak, 100);
    // Frame 40000 holds 1 and is scaled by the gain of 0.5. The frames around it hold 0.001, so no
    // other sample can become the peak.
    EXPECT_NEAR(best, 0.5f, 1e-3f);
}

// Every frame written holds the time it was written, so the value a grain reads tells how old it is.
TEST(QMGranulator, GrainsReadOnlyWhatTheRingHolds)
{
    struct Case
    {
        const char* name;
        double pitch, pitchDeviation, spread, positionDeviation, speed;
        int length;
        double sizeDeviation;
        bool mono;
    };
    const Case cases[] = {
        {"an octave up", 2.0, 0.0, 0.0, 0.0, 1.0, 4410, 0.0, false},
        {"an octave up, mono", 2.0, 0.0, 0.0, 0.0, 1.0, 4410, 0.0, true},
        {"three octaves up, mono", 8.0, 0.0, 0.0, 0.0, 1.0, 4410, 0.0, true},
        {"the controls' deviations at most", 1.0, 0.2, 0.04, 0.015, 1.0, 4410, 0.5, false},
        {"spread wide", 1.0, 0.0, 0.8, 0.0, 1.0, 4410, 0.0, false},
        {"four octaves up, a second long", 16.0, 0.0, 0.0, 0.0, 1.0, 44100, 0.5, false},
        {"four octaves down-reversed", -16.0, 0.2, 0.04, 0.015, 1.0, 44100, 0.5, false},
        {"standing grains", 0.0, 0.0, 0.0, 0.0, 1.0, 66150, 0.5, true},
        {"a cloud slower than the writer", 1.5, 0.2, 0.04, 0.015, 0.5, 4410, 0.0, false},
        {"a cloud faster than the writer", 2.0, 0.0, 0.0, 0.015, 3.0, 4410, 0.0, false},
        {"a cloud moving backwards", 2.0, 0.0, 0.0, 0.0, -1.0, 4410, 0.0, true},
        {"starts anywhere", 1.0, 0.0, 0.3, 1.0, 1.0, 4410, 0.0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedMasterRate master(44100.0);
        QMGranulator gran;
        QMGrainCloud& cloud = gran.getGrainCloud();
        cloud.seed(7);
        const int frames = gran.getBuffer().getFrames();
        // Fill the ring first, without grains.
        cloud.rate = 0.0;
        cloud.accumulator = 0.0;
        int now = 0;
        // Advances the clock and stores it as the input sample. Floats hold whole numbers exactly
        // up to 16777216, and the clock ends at five ring lengths, 441000, so no time is rounded.
        auto write = [&]
        {
            ++now;
            if (c.mono)
                gran.processMono(float(now));
            else
                gran.processStereo({float(now), float(now)});
        };
        while (now < frames)
            write();
        // The writer is back at frame 0, where the cloud starts after a clear.
        cloud.position = 0.0;
        // 40 grains a second over the four ring lengths below, 8 s, give about 320 grains.
        cloud.rate = 40.0 / 44100.0;
        cloud.accumulator = 1.0;
        cloud.pitch = c.pitch;
        cloud.pitchDeviation = c.pitchDeviation;
        cloud.spread = c.spread;
        cloud.positionDeviation = c.positionDeviation;
        cloud.speed = c.speed;
        cloud.grainLength = c.length;
        cloud.sizeDeviation = c.sizeDeviation;
        // The age of what each grain reads, by channel: it moves by 1 - speed a sample, and jumps by about
        // the ring's length where the grain crosses the writer (reading audio from before the ring).
        std::map<const QMGrain*, std::array<int, 2>> lastAge;
        int grains = 0, worst = 0;
        std::string jump;
        for (int n = 0; n < 4 * frames; ++n)
        {
            write();
            // What each grain reads next, once the next frame (time now + 1) is written over the oldest.
            const int next = (gran.getBuffer().newestFrame() + 1) % frames;
            // The list can be walked with plain pointers because no sample is processed until the
            // walk is over.
            for (const QMGrain* g = cloud.firstActiveGrain(); g != nullptr; g = g->next)
            {
                // Age 1 means that the grain has played just one sample, so each grain is counted
                // once.
                grains += g->age == 1;
                // Mono processing advances a single read position, stereo one for each channel,
                // which spread can pull apart.
                const double positions[] = {c.mono ? g->position : g->leftPosition,
                                            c.mono ? g->position : g->rightPosition};
                const double speeds[] = {c.mono ? g->speed : g->leftSpeed, c.mono ? g->speed : g->rightSpeed};
                for (int ch = 0; ch < 2; ++ch)
                {
                    auto frameAt = [&](double p)
                    {
                        // Taking the floor also wraps negative positions: -0.25 becomes 88199.75.
                        // The final remainder catches a tiny negative value that rounds up to the
                        // ring length itself.
                        return int(p - std::floor(p / frames) * frames) % frames;
                    };
                    const int frame = frameAt(positions[ch]);
                    // The frame about to be overwritten counts as new, age 0. The value still
                    // stored there would make it look a full ring old.
                    const int written = frame == next ? now + 1 : int(gran.getBuffer().sample(frame, 0));
                    const int age = now + 1 - written;
                    // Grains come from a pool, so an address returns for a later grain. The branch
                    // for age 1 replaces what its predecessor left.
                    auto& last = lastAge[g][size_t(ch)];
                    // A grain started on this sample: its first read was one step back, at time now.
                    if (g->age == 1)
                        last = now - int(gran.getBuffer().sample(frameAt(positions[ch] - speeds[ch]), 0));
                    // The writer moves one frame a sample and the grain its speed, so the age
                    // changes by |1 - speed|, rounded up, plus 1 for cutting positions to whole
                    // frames. At speed 2 a step from 500 to 499 gives 1 - 1 - 1 = -1, while
                    // crossing the writer gives roughly 88200.
                    const int step = std::abs(age - last) - int(std::ceil(std::fabs(1.0 - speeds[ch]))) - 1;
                    // worst starts at 0, so only a change beyond the allowance is recorded, and
                    // jump describes the largest of them.
                    if (step > worst)
                    {
                        worst = step;
                        jump = "at time " + std::to_string(now) + ", grain age " + std::to_string(g->age) +
                               ": " + std::to_string(last) + " then " + std::to_string(age) + " samples old";
                    }
                    last = age;
                }
            }
        }
        // Guards against a pass in which hardly any grain was looked at.
        EXPECT_GT(grains, 100);
        EXPECT_LE(worst, 0) << "a jump across the writer " << jump;
    }
}

} // namespace
