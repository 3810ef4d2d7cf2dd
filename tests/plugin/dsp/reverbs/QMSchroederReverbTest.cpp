/*
 * Checks a Schroeder reverb built from parallel combs and series all-passes, reading its delay
 * lines, gains and fader directly as well as its output. A table of expected lengths and gains per
 * mode drives the first test, which reaches each mode through a helper that fades out and then
 * asks again. The remaining tests cover damping, the two-step mode change, clearing, mono
 * processing and rejected mode numbers. Mode changes need processed samples between two setMode
 * calls, because the fade advances with the audio and not with the call.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/reverbs/QMSchroederReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

// Expected settings of one mode. Lengths are in samples at referenceRate, so length /
// referenceRate is the delay in seconds whatever rate the reverb runs at: mode 2's 1307 at 25000
// Hz is 52.28 ms, or about 2509.4 samples at 48 kHz.
struct ModeFacts
{
    int mode;
    std::vector<int> combs, allPasses;
    double referenceRate;
    float gain;
};

const ModeFacts modeTable[] = {
    {0, {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617}, {556, 441, 341, 225}, 44100, 0.5f},
    {1, {3229, 3281, 4833}, {4487, 4097}, 44100, 1.0f},
    {2, {1307, 1637, 1811, 1931}, {1051, 337, 113}, 25000, 1.0f},
    {3, {901, 778, 1011, 1123}, {125, 42, 12}, 25000, 0.8f},
    {4, {3387, 3255, 3121}, {583, 491}, 44100, 1.0f},
    {5, {1323, 1807, 1945, 2045}, {1559, 797, 297}, 44100, 0.9f},
    {6, {3013, 3799, 3479, 1799}, {335, 689, 907}, 44100, 1.0f},
    {7, {1289, 2951, 2013}, {499, 851}, 44100, 1.0f},
    {8, {1305, 1503, 1581, 1837}, {709, 535, 237}, 44100, 1.0f},
    {9, {3431, 4403, 5813}, {1645, 1299}, 44100, 1.0f},
};

// Runs the mode fade to its end and asks again, as the owner's next update does.
void switchMode(QMSchroederReverb& r, int mode)
{
    // From another mode this call only starts the fade towards the input; getMode still gives the
    // old mode.
    r.setMode(mode);
    // The count has to outlast the fade, otherwise the second setMode finds it still running and
    // the mode stays as it was.
    for (int n = 0; n < 1000; ++n)
        r.processMono(0.0f);
    r.setMode(mode);
}

TEST(QMSchroederReverb, ModeLengthsGainsAndDecayAtFortyEightKilohertz)
{
    gam::Domain d(48000.0);
    auto r = std::make_unique<QMSchroederReverb>();
    r->setDomain(d);
    for (const ModeFacts& m : modeTable)
    {
        SCOPED_TRACE(m.mode);
        switchMode(*r, m.mode);
        ASSERT_EQ(r->getMode(), m.mode);
        EXPECT_EQ(r->modeGain, m.gain);
        // The counts are asserted, not just expected, because the loops below index the reverb's
        // lines by the table's sizes.
        ASSERT_EQ(r->getCombCount(), int(m.combs.size()));
        ASSERT_EQ(r->getAllPassCount(), int(m.allPasses.size()));
        for (size_t i = 0; i < m.combs.size(); ++i)
        {
            // The right channel's lines are 23 samples longer at the reference rate, not at the
            // running rate: about 0.52 ms at 44100 Hz but 0.92 ms at 25000 Hz.
            const double left = m.combs[i] / m.referenceRate, right = (m.combs[i] + 23) / m.referenceRate;
            EXPECT_NEAR(r->leftCombs[i].delay(), left, 1e-9);
            EXPECT_NEAR(r->rightCombs[i].delay(), right, 1e-9);
            // A 60 dB fall over the 1 s decay time, no damping yet.
            EXPECT_NEAR(r->leftCombs[i].fbk(), std::pow(0.001, left), 1e-6);
            EXPECT_NEAR(r->rightCombs[i].fbk(), std::pow(0.001, right), 1e-6);
        }
        for (size_t i = 0; i < m.allPasses.size(); ++i)
        {
            EXPECT_NEAR(r->leftAllPasses[i].delay(), m.allPasses[i] / m.referenceRate, 1e-9);
            EXPECT_NEAR(r->rightAllPasses[i].delay(), (m.allPasses[i] + 23) / m.referenceRate, 1e-9);
            // Feedforward and feedback of equal size and opposite sign give a flat magnitude
            // response, so a change to one needs the same change to the other.
            EXPECT_EQ(r->leftAllPasses[i].ffd(), -0.71f);
            EXPECT_EQ(r->leftAllPasses[i].fbk(), 0.71f);
        }
    }
    // Mode 0's first comb at 48 kHz: 25.306 ms, i.e. 1214.7 samples.
    switchMode(*r, 0);
    EXPECT_NEAR(r->leftCombs[0].delay() * 1000.0, 25.306, 0.001);
    EXPECT_NEAR(r->leftCombs[0].fbk(), 0.8396, 0.0001);
}

TEST(QMSchroederReverb, DampingRecomputesTheLoopGainFromDelayAndDecay)
{
    gam::Domain d(44100.0);
    auto r = std::make_unique<QMSchroederReverb>();
    r->setDomain(d);
    r->setDecayTime(2.0f);
    // Comb 3 is 1356 / 44100 s long, so with a 2 s decay its gain is 0.001^(0.03075 / 2), about
    // 0.899.
    const float undamped = r->leftCombs[3].fbk();
    // The order matters: 0 after 0.5 must bring back the full gain, which fails if damping is
    // multiplied into the previous gain. The negative value shows that the loop gain uses the
    // magnitude while damping() keeps the sign.
    for (float x : {0.5f, 0.0f, 0.99f, 0.3f, -0.2f})
    {
        r->setDamping(x);
        EXPECT_NEAR(r->leftCombs[3].fbk(), undamped * (1.0f - std::fabs(x)), 1e-6f) << x;
        EXPECT_EQ(r->rightCombs[7].damping(), x);
    }
    // The decay keeps the damping.
    r->setDecayTime(1.0f);
    // The factor 0.8 is 1 - |-0.2|, from the last damping set in the loop.
    EXPECT_NEAR(r->leftCombs[0].fbk(), std::pow(0.001, 1116.0 / 44100.0) * 0.8, 1e-6);
}

TEST(QMSchroederReverb, AModeChangeWaitsForTheFadeToTheInput)
{
    gam::Domain d(44100.0);
    auto r = std::make_unique<QMSchroederReverb>();
    r->setDomain(d);
    r->reset();
    r->setMode(3);
    EXPECT_EQ(r->getMode(), 0);
    for (int n = 0; n < 200; ++n)
        r->processMono(0.0f);
    r->setMode(3); // the fade is still running
    EXPECT_EQ(r->getMode(), 0);
    // With the 200 samples before, 500 have run, about 11.3 ms at 44.1 kHz, and the fade must be
    // over by then.
    for (int n = 0; n < 300; ++n)
        r->processMono(0.0f);
    // Faded to the input: the output is the input.
    EXPECT_EQ(r->processMono(0.25f), 0.25f);
    r->setMode(3);
    EXPECT_EQ(r->getMode(), 3);
    EXPECT_EQ(r->modeGain, 0.8f);
}

TEST(QMSchroederReverb, AwayAndBackWithinTheFadeReturnsToTheReverb)
{
    gam::Domain d(44100.0);
    auto r = std::make_unique<QMSchroederReverb>();
    r->setDomain(d);
    r->reset();
    r->setMode(5);
    // Stops well inside the fade, which the test above shows still running after 200 samples at
    // this rate.
    for (int n = 0; n < 100; ++n)
        r->processMono(0.0f);
    r->setMode(0); // back before the fade finished
    for (int n = 0; n < 2000; ++n)
        r->processMono(0.0f);
    r->setMode(0);
    EXPECT_EQ(r->getMode(), 0);
    // Position 0 is the reverb side of the fader; asking for the current mode must steer it back
    // there and not leave it at the input.
    EXPECT_EQ(r->modeFader.getPosition(), 0.0f);
    // The reverb answers an impulse with a tail again (a dry output would end with the impulse).
    r->processMono(1.0f);
    float tail = 0.0f;
    // The silent samples span more than two passes of the longest left comb (1617), so the sum
    // gathers repeated echoes.
    for (int n = 1; n < 4000; ++n)
        tail += std::fabs(r->processMono(0.0f));
    EXPECT_GT(tail, 0.1f);
}

TEST(QMSchroederReverb, ClearEmptiesEveryLineAsAFreshReverbWouldBe)
{
    gam::Domain d(44100.0);
    auto used = std::make_unique<QMSchroederReverb>();
    auto fresh = std::make_unique<QMSchroederReverb>();
    for (auto* r : {used.get(), fresh.get()})
    {
        r->setDomain(d);
        r->reset();
        r->setDecayTime(3.0f);
        r->setDamping(0.4f);
    }
    for (int n = 0; n < 30000; ++n)
    {
        // Different signals left and right load both channels' lines with unlike content before
        // the clear.
        float l = std::sin(0.01f * float(n)), rr = std::cos(0.013f * float(n));
        used->processStereo(l, rr);
    }
    used->clear();
    for (int n = 0; n < 60000; ++n)
    {
        const float x = n < 500 ? std::sin(0.2f * float(n)) : 0.0f;
        float l1 = x, r1 = -x, l2 = x, r2 = -x;
        used->processStereo(l1, r1);
        fresh->processStereo(l2, r2);
        // Compared exactly, sample by sample: any residue in a line, or a decay or damping lost in
        // clear(), would make the two outputs part.
        ASSERT_EQ(l1, l2) << n;
        ASSERT_EQ(r1, r2) << n;
    }
}

TEST(QMSchroederReverb, MonoLeavesTheRightObjectsAlone)
{
    gam::Domain d(44100.0);
    auto r = std::make_unique<QMSchroederReverb>();
    r->setDomain(d);
    // One value serves as the reference for combs and all-passes of both sides, which relies on
    // the lines starting at the same phase.
    const auto before = r->rightCombs[0].phase();
    for (int n = 0; n < 1000; ++n)
        r->processMono(0.5f);
    EXPECT_EQ(r->rightCombs[0].phase(), before);
    EXPECT_EQ(r->rightAllPasses[0].phase(), before);
    EXPECT_NE(r->leftCombs[0].phase(), before);
}

TEST(QMSchroederReverb, ModesOutsideTheTableAreIgnored)
{
    auto r = std::make_unique<QMSchroederReverb>();
    // -1 and 10 lie just outside the valid range 0 to 9.
    for (int m : {-1, 10, 1000})
    {
        r->setMode(m);
        EXPECT_EQ(r->getMode(), 0);
    }
}

} // namespace
