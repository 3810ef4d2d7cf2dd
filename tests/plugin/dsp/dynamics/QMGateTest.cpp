/*
 * Feeds a gate steady levels, silence and a single impulse, and checks when it opens and closes,
 * how much it attenuates and how far it delays. Each test walks a table of cases and builds a new
 * domain and gate for every row, so no state leaks between rows. Within a row the state is kept on
 * purpose: the gate is first brought to a known state, then judged on how it reacts to the next
 * input.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/dynamics/QMGate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

float fromDb(double dB)
{
    return float(std::pow(10.0, dB / 20.0));
}

TEST(QMGate, ClosesAfterTheHeldSamplesBelowTheThreshold)
{
    struct Case
    {
        double rate, hold;
        int closesOn; // consecutive samples below the threshold
    };
    // The expected count is the whole part of hold x rate, plus one: 0.001 s at 44100 Hz is 44.1
    // samples, so the gate closes on the 45th.
    const Case cases[] = {
        {48000.0, 0.0, 1}, {48000.0, 0.01, 481}, {44100.0, 0.001, 45}, {44100.0, 0.05, 2206}};
    for (const Case& c : cases)
    {
        // Declared before the gate, so it is destroyed after the gate attached to it.
        gam::Domain d(c.rate);
        QMGate gate(0.001, 0.01);
        gate.setDomain(d);
        gate.setThreshold(-40.0);
        gate.setHysteresis(0.0f); // close at the threshold itself
        gate.setHold(c.hold);
        for (int n = 0; n < 2000; ++n)
            gate.processMono(1.0f, 1.0f);
        ASSERT_TRUE(gate.open);

        int below = 0;
        // The one second limit makes a gate that stays open fail the check below instead of
        // looping forever.
        for (int n = 0; n < int(c.rate) && gate.open; ++n)
        {
            gate.processMono(0.0f, 0.0f);
            // Counting follows the meter, not the input, because the measured level may need some
            // samples of silence to fall below -40 dB. The sample that closes the gate is counted
            // too.
            if (gate.levelMeter.levelDb < -40.0f)
                ++below;
        }
        EXPECT_FALSE(gate.open) << c.hold;
        EXPECT_EQ(below, c.closesOn) << c.hold << " s at " << c.rate;
    }
}

TEST(QMGate, HysteresisAndThresholdDecideWhenItOpensAndCloses)
{
    struct Case
    {
        double threshold;
        float hysteresisDb; // NAN leaves the hysteresis gain at 0
        double firstDb, secondDb;
        bool openAfterFirst, openAfterSecond;
    };
    const Case cases[] = {
        {-40.0, NAN, -20.0, -60.0, true, true}, // zero hysteresis gain: closes only below -80 dB
        {-40.0, NAN, -20.0, -85.0, true, false},
        {-40.0, -6.0f, -20.0, -45.0, true, true}, // open gate closes below -46 dB
        {-40.0, -6.0f, -20.0, -47.0, true, false},
        {-40.0, -6.0f, -47.0, -43.0, false, false}, // closed gate opens only at the threshold
        {-40.0, -6.0f, -47.0, -39.0, false, true},
        {-90.0, -6.0f, -200.0, -200.0, true, true}, // at or below -80 dB it never closes
        {-80.0, 0.0f, -200.0, -200.0, true, true},
    };
    for (const Case& c : cases)
    {
        gam::Domain d(44100.0);
        QMGate gate(0.001, 0.001);
        gate.setDomain(d);
        gate.setThreshold(c.threshold);
        if (!std::isnan(c.hysteresisDb))
            gate.setHysteresis(c.hysteresisDb);
        // Holds one level for half a second and returns the final state. The gate carries over
        // between calls, so the second level is judged from where the first left it: -45 dB keeps
        // an open gate open, while -43 dB does not open a closed one.
        const auto run = [&](double dB)
        {
            const float x = dB <= -200.0 ? 0.0f : fromDb(dB);
            for (int n = 0; n < 22050; ++n)
                gate.processMono(x, x);
            return gate.open;
        };
        EXPECT_EQ(run(c.firstDb), c.openAfterFirst) << c.threshold << " " << c.firstDb;
        EXPECT_EQ(run(c.secondDb), c.openAfterSecond) << c.threshold << " " << c.secondDb;
    }
}

TEST(QMGate, ReductionAndFlipSetTheGain)
{
    struct Case
    {
        float reduction;
        bool flip;
        float loudGain, quietGain; // gain applied to a loud and to a quiet input
    };
    // Unflipped, the quiet gain is 1 - reduction, so 0.75 leaves 0.25; flipped, it is the
    // reduction itself and loud input is muted.
    const Case cases[] = {
        {1.0f, false, 1.0f, 0.0f},  {0.75f, false, 1.0f, 0.25f},
        {1.0f, true, 0.0f, 1.0f}, // flipped: passes what the gate would remove
        {0.75f, true, 0.0f, 0.75f}, {0.0f, false, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        gam::Domain d(44100.0);
        QMGate gate(0.001, 0.005);
        gate.setDomain(d);
        gate.setThreshold(-30.0);
        gate.setHysteresis(0.0f);
        gate.setReduction(c.reduction);
        gate.setFlip(c.flip);
        gate.reset();
        // Returns only the last frame, when the gain has long finished moving. The inverted right
        // channel shows that both sides get the same gain.
        const auto settle = [&](float level)
        {
            StereoFrame out;
            for (int n = 0; n < 22050; ++n)
                out = gate.processStereo({level, -level}, {level, -level});
            return out;
        };
        const float loud = 0.5f, quiet = 0.001f; // -6 dB and -60 dB
        StereoFrame out = settle(loud);
        EXPECT_NEAR(out.left / loud, c.loudGain, 1e-4f) << c.reduction << " flip " << c.flip;
        EXPECT_EQ(out.right, -out.left);
        out = settle(quiet);
        EXPECT_NEAR(out.left / quiet, c.quietGain, 1e-4f) << c.reduction << " flip " << c.flip;
    }
}

TEST(QMGate, ReportedLatencyIsTheAppliedLookahead)
{
    struct Case
    {
        double seconds, rate;
        int samples;
    };
    // 0.0234 s at 48000 Hz is 1123.2 samples, cut to 1123. The 1 s request yields 9600 samples,
    // which is 0.2 s.
    const Case cases[] = {
        {0.0, 44100.0, 0}, {0.1, 44100.0, 4410}, {0.0234, 48000.0, 1123}, {1.0, 48000.0, 9600}};
    for (const Case& c : cases)
    {
        gam::Domain d(c.rate);
        QMGate gate(0.02, 0.02);
        gate.setDomain(d);
        gate.setLookahead(c.seconds, true);
        gate.reset();
        EXPECT_EQ(gate.getLatencySamples(), c.samples);
        int wet = -1, dry = -1;
        for (int n = 0; n < c.samples + 10; ++n)
        {
            const float x = n == 0 ? 1.0f : 0.0f;
            // The second input stays at full scale, so the gate's opening does not depend on the
            // impulse.
            if (gate.processStereo({x, x}, {1.0f, 1.0f}).left > 0.5f && wet < 0)
                wet = n;
            if (gate.delayDryMono(x) > 0.5f && dry < 0)
                dry = n;
        }
        EXPECT_EQ(wet, c.samples) << c.seconds;
        EXPECT_EQ(dry, c.samples) << c.seconds;
    }
}

} // namespace
