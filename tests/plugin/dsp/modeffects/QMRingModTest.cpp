/*
 * Pins the diode curve of a ring modulator to fixed values and checks how its output mixes that
 * curve with the plain product of carrier and input. blend sets the mix, from 0 for the product
 * alone to 1 for the diode. After a process call lastCarrier holds the carrier sample just used,
 * from which the tests rebuild the expected output.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/modeffects/QMRingMod.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(QMRingMod, DiodeProductGoldenValues)
{
    struct Case
    {
        // The pair 0.6 and -0.06 comes closest to conducting, as its magnitudes add up to 0.66.
        float x, c, q;
    };
    // Below the 0.667 threshold on both sums nothing conducts; the soft clip caps the rest at 1.
    const Case cases[] = {
        {0.5f, 0.5f, 0.0752592f}, {1.0f, 0.2f, 0.1979179f}, {-0.9f, 0.9f, -0.6910116f},
        {0.3f, 0.3f, 0.0f},       {0.6f, -0.06f, 0.0f},     {2.0f, 1.0f, 1.0f},
        {0.0f, 1.0f, 0.0f},       {0.0f, 0.0f, 0.0f},       {0.8f, -0.5f, 0.2580435f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(QMRingMod::diodeProduct(c.x, c.c), c.q, 1e-6f) << c.x << ", " << c.c;
}

TEST(QMRingMod, StartsAsThePlainProductAndBlendsTowardTheDiode)
{
    gam::Domain d(44100.0);
    QMRingMod ring;
    ring.setDomain(d);
    ring.carrier.freq(1000.0f);
    EXPECT_EQ(ring.blend, 0.0f);
    for (int n = 0; n < 200; ++n)
    {
        const float x = 0.9f * std::sin(0.05f * float(n));
        const StereoFrame y = ring.processStereo({x, -x});
        EXPECT_FLOAT_EQ(y.left, ring.lastCarrier * x);
        // The right input is -x and both channels share one carrier sample, so only the sign
        // differs.
        EXPECT_FLOAT_EQ(y.right, -ring.lastCarrier * x);
    }
    ring.blend = 1.0f;
    for (int n = 0; n < 200; ++n)
    {
        const float x = 0.9f * std::sin(0.05f * float(n));
        const float y = ring.processMono(x);
        EXPECT_NEAR(y, QMRingMod::diodeProduct(x, ring.lastCarrier), 1e-6f);
    }
    ring.blend = 0.25f;
    const float y = ring.processMono(0.8f);
    const float p = ring.lastCarrier * 0.8f;
    EXPECT_FLOAT_EQ(y, p + (ring.lastDiodeLeft - p) * 0.25f);
}

TEST(QMRingMod, SilentCarrierOrSilentInputGivesSilence)
{
    gam::Domain d(44100.0);
    QMRingMod ring;
    ring.setDomain(d);
    ring.carrier.freq(0.0f); // stays at phase 0: carrier 0
    for (int n = 0; n < 100; ++n)
        EXPECT_EQ(ring.processMono(0.7f), 0.0f);
    // Now the carrier runs at full diode blend, and none of it may leak through when the input is
    // zero.
    ring.carrier.freq(300.0f);
    ring.blend = 1.0f;
    for (int n = 0; n < 100; ++n)
        EXPECT_EQ(ring.processMono(0.0f), 0.0f);
}

TEST(QMRingMod, ClearRestartsTheCarrier)
{
    gam::Domain d(44100.0);
    QMRingMod ring;
    ring.setDomain(d);
    ring.carrier.freq(441.0f);
    // The carrier's cycle is 44100 / 441 = 100 samples; 37 steps stop it well away from phase 0.
    for (int n = 0; n < 37; ++n)
        ring.processMono(1.0f);
    ring.clear();
    EXPECT_EQ(ring.processMono(1.0f), 0.0f); // sin of phase 0
    EXPECT_NEAR(ring.processMono(1.0f), std::sin(2.0 * M_PI / 100.0), 1e-4);
}

} // namespace
