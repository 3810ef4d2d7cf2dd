// Exact facts of single kinds: levels, patterns, densities and identities that hold sample by sample.
#include "OscillatorKindsBSupport.h"
#include "synth/QMNoiseColor.h"
#include "synth/QMNoiseCrackle.h"
#include "synth/QMNoiseDust.h"
#include "synth/QMOscBentSquare.h"
#include "synth/QMOscChaos.h"
#include "synth/QMOscCircuitBent.h"
#include "synth/QMOscPulsar.h"
#include "synth/QMOscSumSyn.h"
#include "synth/QMOscTripleRing.h"
#include "synth/QMOscVOSIM.h"
#include "synth/QMOscWavefold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

using kindtest::Controls;

namespace
{

constexpr float hz = 480.0f;

// sin(2 pi f n / rate) in double precision.
double sineAt(double f, int n)
{
    return std::sin(2.0 * std::numbers::pi * f * n / kindtest::rate);
}

int changes(const std::vector<float>& x)
{
    int count = 0;
    for (size_t n = 1; n < x.size(); ++n)
        count += x[n] != x[n - 1];
    return count;
}

class KindFacts : public ::testing::Test
{
protected:
    template <class Kind> void prepare(Kind& kind, const Controls& c, bool stereo, float f = hz)
    {
        kind.setDomain(domain);
        kindtest::start(kind, f, c, stereo);
    }

    gam::Domain domain{kindtest::rate};
};

TEST_F(KindFacts, XorSquaresSoundsOnlyTwoLevels)
{
    const Controls settings[] = {
        {1.0f, 1.0f, 0.5f, 0.5f}, {0.37f, 1.0f, 0.1f, 0.9f}, {3.0f, 0.3f, 0.7f, 0.2f}};
    for (const auto& c : settings)
        for (const bool stereo : {false, true})
        {
            QMOscBentSquare osc;
            prepare(osc, c, stereo);
            // The sample-and-hold starts from 0 until its first tick.
            const auto r = kindtest::render(osc, hz, c, stereo, 20000, 100);
            for (const auto* channel : {&r.left, &r.right})
                for (float v : *channel)
                    ASSERT_TRUE(v == 0.5f || v == -0.5f) << v;
        }
}

TEST_F(KindFacts, XorSquaresWidthOneWrapsToWidthZero)
{
    // A width of 2^32 wraps to 0: the pulse is never positive, exactly as at width 0.
    for (const bool stereo : {false, true})
    {
        QMOscBentSquare full, none;
        prepare(full, {0.5f, 1.0f, 1.0f, 1.0f}, stereo);
        prepare(none, {0.5f, 1.0f, 0.0f, 0.0f}, stereo);
        EXPECT_EQ(full.mainPulse.modI(), 0u);
        const auto a = kindtest::render(full, hz, {0.5f, 1.0f, 1.0f, 1.0f}, stereo, 4000);
        const auto b = kindtest::render(none, hz, {0.5f, 1.0f, 0.0f, 0.0f}, stereo, 4000);
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.right, b.right);
    }
}

TEST_F(KindFacts, XorSquaresSampleRateHoldsOneValueInTwentyAtTheBottom)
{
    // S.RATE 1 follows every edge of the two pulses: per 200 samples four edges of the 25 % pulse at 480 Hz
    // and two of the SUB square at 240 Hz. At S.RATE 0 the hold ticks every twentieth sample.
    const Controls fast{0.5f, 1.0f, 0.25f, 0.5f};
    QMOscBentSquare osc;
    prepare(osc, fast, false);
    const auto r = kindtest::render(osc, hz, fast, false, 48000, 2000);
    EXPECT_NEAR(changes(r.left), 48000 / 200 * 6, 2);

    const Controls slow{0.5f, 0.0f, 0.25f, 0.5f};
    QMOscBentSquare held;
    // The kind leaves its sample-and-holds on the master domain; here they follow the test's rate, whatever
    // rate other tests left the master at.
    held.monoCrusher.setDomain(domain);
    prepare(held, slow, false);
    const auto h = kindtest::render(held, hz, slow, false, 48000, 48000);
    // Runs between changes, the first one (cut by the start of the recording) left out.
    int run = -1, shortest = 1 << 30;
    for (size_t n = 1; n < h.left.size(); ++n)
    {
        if (run >= 0)
            ++run;
        if (h.left[n] != h.left[n - 1])
        {
            if (run > 0)
                shortest = std::min(shortest, run);
            run = 0;
        }
    }
    EXPECT_GE(shortest, 19);
    EXPECT_GT(changes(h.left), 0);
}

struct MaskCase
{
    float mask;
    int length, onsets;
    std::uint32_t bits;
};

// Bresenham spreads the onsets with the first on step 0.
const MaskCase maskCases[] = {
    {0.5f, 5, 4, 0b11101u},     {0.6f, 6, 4, 0b101101u}, {0.75f, 7, 6, 0b1111101u},
    {1.0f, 9, 8, 0b111111101u}, {0.3f, 4, 1, 0b0001u},   {0.125f, 2, 1, 0b01u},
};

TEST_F(KindFacts, PulsarMaskMakesAEuclideanPattern)
{
    for (const auto& m : maskCases)
    {
        SCOPED_TRACE(m.mask);
        EXPECT_EQ(QMOscPulsar::patternLength(m.mask), m.length);
        EXPECT_EQ(QMOscPulsar::onsetCount(m.mask), m.onsets);

        // FORMANT 0 opens the window over the whole period, PROB 0 never silences: a window at 480 Hz
        // sounds exactly where the pattern has an onset. A note start at phase 0 begins its first window
        // twice (at phase 0 and again one increment later), so that window takes step 2.
        for (const bool stereo : {false, true})
        {
            QMOscPulsar osc;
            const Controls c{1.0f, 0.0f, 0.0f, m.mask};
            prepare(osc, c, stereo);
            EXPECT_EQ(osc.maskBits, 0xFFFFFFFFu); // nothing built before the first window
            const auto r = kindtest::render(osc, hz, c, stereo, 100 * 3 * m.length);
            EXPECT_EQ(osc.maskLength, m.length);
            EXPECT_EQ(osc.maskBits, m.bits);
            int sounding = 0;
            for (int w = 0; w < 3 * m.length; ++w)
            {
                const int step = (w + 2) % m.length;
                const bool onset = ((m.bits >> step) & 1u) != 0;
                double left = 0.0, right = 0.0;
                for (int n = w * 100; n < (w + 1) * 100; ++n)
                {
                    left += std::fabs(r.left[static_cast<size_t>(n)]);
                    right += std::fabs(r.right[static_cast<size_t>(n)]);
                }
                EXPECT_EQ(left > 0.0, onset) << "window " << w;
                if (stereo)
                {
                    EXPECT_EQ(right > 0.0, !onset) << "window " << w;
                }
                sounding += left > 0.0;
            }
            EXPECT_EQ(sounding, 3 * m.onsets);
        }
    }
}

TEST_F(KindFacts, PulsarChanceAndWindowShape)
{
    // PROB 1 silences every window.
    QMOscPulsar silent;
    prepare(silent, {1.0f, 0.0f, 1.0f, 0.0f}, true);
    const auto s = kindtest::render(silent, hz, {1.0f, 0.0f, 1.0f, 0.0f}, true, 9600);
    EXPECT_EQ(kindtest::peak(s.left), 0.0f);
    EXPECT_EQ(kindtest::peak(s.right), 0.0f);

    // PROB 0.5: each channel keeps about half its windows, each with its own draw.
    QMOscPulsar coin;
    coin.random.seed(99u);
    const Controls half{1.0f, 0.0f, 0.5f, 0.0f};
    prepare(coin, half, true);
    const auto h = kindtest::render(coin, hz, half, true, 100 * 2000);
    int left = 0, right = 0, both = 0;
    for (int w = 0; w < 2000; ++w)
    {
        double l = 0.0, r = 0.0;
        for (int n = w * 100; n < (w + 1) * 100; ++n)
        {
            l += std::fabs(h.left[static_cast<size_t>(n)]);
            r += std::fabs(h.right[static_cast<size_t>(n)]);
        }
        left += l > 0.0;
        right += r > 0.0;
        both += l > 0.0 && r > 0.0;
    }
    EXPECT_NEAR(left, 1000, 100);
    EXPECT_NEAR(right, 1000, 100);
    EXPECT_NEAR(both, 500, 80);

    // FORMANT 1: the raised cosine spans 1/201 of the period; after it only the residue of its 44/7 cycle
    // remains, (1 - cos(44/7)) / 2, a few millionths.
    QMOscPulsar narrow;
    prepare(narrow, {1.0f, 1.0f, 0.0f, 0.0f}, false);
    const auto n = kindtest::render(narrow, hz, {1.0f, 1.0f, 0.0f, 0.0f}, false, 4800);
    EXPECT_LT(kindtest::peak(n.left), 1.0e-5f);
    EXPECT_GT(kindtest::peak(n.left), 0.0f);
}

TEST_F(KindFacts, DustFiresWithTheChanceDensityCubed)
{
    // BLEND 0 outputs the raw impulses: a sample is non-zero exactly when one fires.
    struct Case
    {
        float density;
        double expected;
    };
    for (const auto& c : {Case{0.0f, 0.0}, Case{0.5f, 0.125}, Case{0.8f, 0.512}, Case{1.0f, 1.0}})
    {
        SCOPED_TRACE(c.density);
        QMNoiseDust osc;
        osc.dustLeft.random.seed(2024u);
        const Controls controls{1.0f, c.density, 0.0f, 0.0f};
        prepare(osc, controls, false);
        const auto r = kindtest::render(osc, hz, controls, false, 200000);
        int fired = 0;
        double height = 0.0;
        for (float v : r.left)
        {
            fired += v != 0.0f;
            height += std::fabs(v);
            ASSERT_LE(std::fabs(v), 1.0f);
        }
        EXPECT_NEAR(fired / 200000.0, c.expected, 0.005);
        // Heights spread evenly over -1..1.
        if (fired > 0)
        {
            EXPECT_NEAR(height / fired, 0.5, 0.02);
        }
    }
}

TEST_F(KindFacts, DustSeedsRepeatAndResonatorsStayInRange)
{
    const Controls c{4.0f, 0.7f, 1.0f, 1.0f};
    std::vector<float> first;
    for (int run = 0; run < 2; ++run)
    {
        QMNoiseDust osc;
        osc.dustLeft.random.seed(7u);
        osc.dustLeft.walkGenerator.seed(8u);
        prepare(osc, c, false);
        const auto r = kindtest::render(osc, hz, c, false, 4800);
        if (run == 0)
            first = r.left;
        else
        {
            EXPECT_EQ(r.left, first);
        }
    }

    // RAND FREQ at 1 swings the centres by half either way; they never leave 60..18000 Hz.
    for (const float f : {1.0f, 100.0f, 15000.0f, 20000.0f})
    {
        QMNoiseDust osc;
        prepare(osc, c, true, f);
        for (int n = 0; n < 48000; ++n)
        {
            osc.tickStereo();
            for (const auto* g : {&osc.dustLeft, &osc.dustRight})
                for (const auto* res : {&g->resonator1, &g->resonator2})
                {
                    ASSERT_GE(res->freq(), 60.0f);
                    ASSERT_LE(res->freq(), 18000.0f);
                }
        }
    }
}

TEST_F(KindFacts, DustRingsDownToZeroRatherThanSubnormals)
{
    // Sparse impulses through the resonators: each ring dies away completely long before the next one.
    const Controls c{1.0f, 0.05f, 1.0f, 0.0f};
    QMNoiseDust osc;
    osc.dustLeft.random.seed(5u);
    osc.dustRight.random.seed(6u);
    prepare(osc, c, true);
    const auto r = kindtest::render(osc, hz, c, true, 400000);
    int silent = 0;
    for (const auto* channel : {&r.left, &r.right})
        for (float v : *channel)
        {
            ASSERT_NE(std::fpclassify(v), FP_SUBNORMAL);
            silent += v == 0.0f;
        }
    EXPECT_GT(silent, 200000);
    EXPECT_GT(kindtest::peak(r.left), 0.01f);
}

TEST_F(KindFacts, ChaosValuesChangeOnlyAtUpwardCrossings)
{
    QMOscChaos osc;
    const Controls c{0.73f, 1.0f, 0.5f, 1.0f};
    prepare(osc, c, false);
    float previous = 0.0f;
    int crossings = 0;
    float push = 0.0f;
    for (int n = 0; n < 48000; ++n)
    {
        if (n > 0 && n % kindtest::updateInterval == 0)
            kindtest::applyControls(osc, hz, c, false);
        const float before = osc.chaosValue[QMOscChaos::mainSlot];
        osc.tick();
        const float x = osc.lastOutput[QMOscChaos::mainSlot];
        const bool crossed = x > 0.0f && previous <= 0.0f;
        crossings += crossed;
        if (!crossed)
        {
            ASSERT_EQ(osc.chaosValue[QMOscChaos::mainSlot], before);
        }
        // The first five recorded signs have not reached the three oldest places yet.
        if (crossings <= 5)
        {
            ASSERT_EQ(osc.chaosValue[QMOscChaos::mainSlot], 0.0f);
        }
        push = std::max(push, osc.mainSine.freq() - hz);
        previous = x;
    }
    EXPECT_GT(crossings, 20);
    // CHAOS 1 at 1 pushes by at most 0.875 x 10000 Hz.
    EXPECT_GT(push, 0.0f);
    EXPECT_LE(push, 8750.0f + 1.0f);
}

TEST_F(KindFacts, RingoWithoutAnalogIsTheProductOfThreeSines)
{
    // ANALOG 0 and SHAPE 0 (a Vesk amount of 0 leaves every sample alone): sin(a) sin(b) sin(c).
    const Controls c{1.5f, 0.25f, 0.0f, 0.0f};
    QMOscTripleRing osc;
    prepare(osc, c, false);
    const auto r = kindtest::render(osc, hz, c, false, 2000);
    for (int n = 0; n < 2000; ++n)
        ASSERT_NEAR(r.left[static_cast<size_t>(n)],
                    sineAt(hz, n) * sineAt(hz * 1.5, n) * sineAt(hz * 0.25, n), 1.0e-4)
            << n;
}

TEST_F(KindFacts, RingoStereoMutesTheLeftSecondSineWhenTheThirdSitsAtOne)
{
    // SINE 3 at 0 freezes the third sine; started a quarter cycle in, it holds +1. The balance law then
    // gives the second sine no gain on the left and full gain on the right, where the two other sines,
    // also a quarter cycle in, run as cosines.
    const Controls c{1.5f, 0.0f, 0.0f, 0.0f};
    QMOscTripleRing osc;
    osc.setDomain(domain);
    osc.setPhase(0.25f);
    kindtest::applyControls(osc, hz, c, true);
    const auto r = kindtest::render(osc, hz, c, true, 2000);
    for (int n = 0; n < 2000; ++n)
    {
        // The polynomial sine reaches 1 to within a few millionths.
        ASSERT_NEAR(r.left[static_cast<size_t>(n)], 0.0f, 1.0e-5f);
        const double a = std::cos(2.0 * std::numbers::pi * hz * n / kindtest::rate);
        const double b = std::cos(2.0 * std::numbers::pi * hz * 1.5 * n / kindtest::rate);
        ASSERT_NEAR(r.right[static_cast<size_t>(n)], a * b, 1.0e-4);
    }
}

TEST_F(KindFacts, WavefoldBiasSpansOneTenthEitherWay)
{
    // FOLD 0 keeps a gain of 1; with equal sines the fold is sin(sin x + bias).
    for (const float bias : {0.0f, 1.0f})
    {
        const Controls c{1.0f, 0.0f, bias, 0.0f};
        QMOscWavefold osc;
        // The kind leaves its fold and bias smoothers on the master domain; here they follow the test's rate.
        osc.biasSmoother.setDomain(domain);
        osc.foldSmoother.setDomain(domain);
        prepare(osc, c, false);
        const auto r = kindtest::render(osc, hz, c, false, 4800, 48000);
        const double offset = (bias - 0.5) * 0.2;
        EXPECT_NEAR(*std::max_element(r.left.begin(), r.left.end()), std::sin(1.0 + offset), 1.0e-3);
        EXPECT_NEAR(*std::min_element(r.left.begin(), r.left.end()), std::sin(-1.0 + offset), 1.0e-3);
    }
    // FOLD 1 folds by 2^3.2: sin(9.19 sin x) turns round at the six odd multiples of pi/2 within +-9.19,
    // each passed twice a cycle, and where the sine turns: 14 times a cycle, against twice at FOLD 0.
    for (const auto& [fold, turns] : {std::pair{1.0f, 14}, std::pair{0.0f, 2}})
    {
        const Controls c{1.0f, fold, 0.5f, 0.0f};
        QMOscWavefold osc;
        osc.foldSmoother.setDomain(domain);
        prepare(osc, c, false);
        const auto r = kindtest::render(osc, hz, c, false, 102, 48000);
        int extremes = 0;
        for (size_t n = 1; n + 1 < r.left.size(); ++n)
            extremes += (r.left[n] - r.left[n - 1]) * (r.left[n + 1] - r.left[n]) < 0.0f;
        EXPECT_NEAR(extremes, turns, 1) << fold;
    }
}

TEST_F(KindFacts, SumSynWithoutBrightnessIsASineOfTheMix)
{
    // BRIGHT 0 leaves sin(mix); PM 0 and BLEND 1 make the mix the plain main sine. Both channels agree.
    const Controls c{0.5f, 0.0f, 0.0f, 1.0f};
    QMOscSumSyn osc;
    prepare(osc, c, true);
    const auto r = kindtest::render(osc, hz, c, true, 2000, 4800);
    for (int n = 0; n < 2000; ++n)
    {
        // The float phase drifts by some 1e-4 over the settling time.
        ASSERT_NEAR(r.left[static_cast<size_t>(n)], std::sin(sineAt(hz, n + 4800)), 1.0e-3) << n;
        ASSERT_EQ(r.left[static_cast<size_t>(n)], r.right[static_cast<size_t>(n)]);
    }
}

TEST_F(KindFacts, VosimRepeatsEveryEnvelopeCycle)
{
    // Without FM both partials restart with the envelope at 240 Hz: every 200 samples the waveform repeats.
    const Controls c{1.3f, 0.2f, 0.4f, 0.0f};
    QMOscVOSIM osc;
    prepare(osc, c, false);
    const auto r = kindtest::render(osc, hz, c, false, 4000, 4800);
    for (size_t n = 0; n + 200 < r.left.size(); ++n)
        ASSERT_NEAR(r.left[n], r.left[n + 200], 1.0e-4) << n;
    // The envelope starts each cycle at full level and falls to 0.
    EXPECT_GT(kindtest::peak(r.left), 0.1f);
}

TEST_F(KindFacts, CircuitBentHoldsEverySecondSampleAtBlendZero)
{
    const Controls c{1.0f, 0.0f, 0.5f, 0.5f};
    QMOscCircuitBent osc;
    osc.sampleClock.setDomain(domain); // as the sample-and-holds above
    prepare(osc, c, false);
    // The clock ticks on every second sample, so the output never changes on two samples in a row.
    const auto r = kindtest::render(osc, hz, c, false, 4800, 4800);
    for (size_t n = 1; n + 1 < r.left.size(); ++n)
        ASSERT_FALSE(r.left[n] != r.left[n - 1] && r.left[n + 1] != r.left[n]) << n;
    EXPECT_GT(changes(r.left), 1500);
}

TEST_F(KindFacts, NoiseDrawsAtTheReducedRateAndIsUnfilteredAtTheCentre)
{
    // CUTOFF 0.5 switches both filters out, so the output is the held draw itself.
    struct Case
    {
        float rate;
        int expectedChanges;
    };
    for (const auto& k : {Case{0.0f, 4800}, Case{1.0f, 48000}})
    {
        SCOPED_TRACE(k.rate);
        const Controls c{1.0f, 0.3f, k.rate, 0.5f};
        QMNoiseColor osc;
        osc.sampleReducer.setDomain(domain); // as the sample-and-holds above
        prepare(osc, c, false);
        const auto r = kindtest::render(osc, hz, c, false, 48000, 48000);
        EXPECT_NEAR(changes(r.left), k.expectedChanges, k.expectedChanges / 100 + 1);
        EXPECT_LE(kindtest::peak(r.left), 1.0f);
    }
    // Far from the centre the low-pass at 20 Hz smooths almost everything away.
    const Controls low{1.0f, 0.0f, 1.0f, 0.0f};
    QMNoiseColor filtered;
    prepare(filtered, low, false);
    const auto f = kindtest::render(filtered, hz, low, false, 48000, 48000);
    EXPECT_LT(kindtest::rms(f.left), 0.1);
}

TEST_F(KindFacts, CrackleKeepsBrokenWithinOneAndRestartsFromItsSeeds)
{
    // DENSITY 1 gives p = 2, where the standard recurrence pops; the Broken one is clamped to 0..1 and the
    // standard one, doubled, is never negative.
    for (const float brokenMix : {0.0f, 1.0f})
    {
        const Controls c{1.0f, 1.0f, brokenMix, 0.0f};
        QMNoiseCrackle osc;
        prepare(osc, c, false);
        const auto r = kindtest::render(osc, hz, c, false, 96000);
        EXPECT_GE(*std::min_element(r.left.begin(), r.left.end()), 0.0f);
        if (brokenMix == 1.0f)
        {
            EXPECT_LE(kindtest::peak(r.left), 1.0f);
        }
        EXPECT_GT(kindtest::rms(r.left), 0.01);
    }

    // The same seeds give the same crackle; a note start draws fresh histories.
    const Controls c{1.0f, 0.6f, 0.5f, 0.5f};
    std::vector<float> first;
    for (int run = 0; run < 2; ++run)
    {
        QMNoiseCrackle osc;
        osc.crackle.random.seed(11u);
        osc.broken.random.seed(12u);
        prepare(osc, c, false);
        const auto r = kindtest::render(osc, hz, c, false, 4800);
        if (run == 0)
            first = r.left;
        else
        {
            EXPECT_EQ(r.left, first);
        }
        osc.setPhase(0.0f);
        EXPECT_NE(kindtest::render(osc, hz, c, false, 4800).left, first);
    }
}

} // namespace
