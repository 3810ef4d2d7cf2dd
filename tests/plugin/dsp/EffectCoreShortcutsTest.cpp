// The effect cores' shortcuts (the ladder's two-channel pass, filters at rest, clears of empty buffers,
// shared all-pass coefficients, reused delay read positions, biquad coefficients kept while the cutoff holds)
// against the arithmetic they replace, bit for bit.
#include "dsp/delays/QMGigaDelayLine.h"
#include "dsp/delays/QMLinearDelay.h"
#include "dsp/delays/QMWindowedMultitapDelay.h"
#include "dsp/filters/MultiStageHervaneAllPass.h"
#include "dsp/filters/QMInterpolatedFilter.h"
#include "dsp/filters/QMLadderFilter.h"
#include "dsp/reverbs/QMDattorroReverb.h"
#include "dsp/reverbs/QMGigaReverb.h"
#include "gam/AllPass1.h"
#include "gam/Domain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace
{
std::uint32_t bits(float v)
{
    return std::bit_cast<std::uint32_t>(v);
}

std::uint64_t bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

// Inputs of every kind the cores meet: quiet and loud, equal and different channels, silence with
// signed zeros, values the saturators flatten, a denormal and a NaN.
struct InputSource
{
    std::mt19937 random{7};
    float next(int i, int kind)
    {
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        switch (kind)
        {
        case 0:
            return 0.3f * std::sin(0.031f * float(i));
        case 1:
            return unit(random);
        case 2:
            return 40.0f * unit(random);
        case 3:
            return (i / 64) % 2 == 0 ? 0.0f : -0.0f;
        case 4:
            return 1.0e-3f * unit(random);
        default:
            return i % 97 == 0 ? 1.0e-40f : (i % 389 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.5f);
        }
    }
};

// The ladder's two-channel pass in every width this CPU runs; the widest is restored after.
class LadderWidths : public ::testing::TestWithParam<QMLadderFilter::Lanes>
{
protected:
    void SetUp() override
    {
        if (QMLadderFilter::limitLanesTo(GetParam()) != GetParam())
            GTEST_SKIP() << "this CPU lacks the width";
    }
    void TearDown() override { QMLadderFilter::limitLanesTo(QMLadderFilter::Lanes::four); }
};

INSTANTIATE_TEST_SUITE_P(EffectCoreShortcuts, LadderWidths,
                         ::testing::Values(QMLadderFilter::Lanes::two, QMLadderFilter::Lanes::four),
                         [](const auto& info)
                         { return info.param == QMLadderFilter::Lanes::two ? "TwoLanes" : "FourLanes"; });

TEST_P(LadderWidths, LadderPairMatchesEachChannelAlone)
{
    struct Setting
    {
        double cutoffHz[2], resonance[2];
        int stage[2];
        bool equalInputs;
    };
    const Setting settings[] = {
        {{17500.0, 17500.0}, {0.0, 0.0}, {3, 3}, false}, {{800.0, 800.0}, {3.9, 3.9}, {3, 3}, true},
        {{200.0, 5000.0}, {1.0, 4.0}, {0, 2}, false},    {{20.0, 20.0}, {0.5, 0.5}, {1, 1}, true},
        {{12000.0, 60.0}, {4.0, 0.0}, {3, -2}, false},   {{3000.0, 3000.0}, {2.0, 2.0}, {7, 3}, false},
    };
    for (const double rate : {44100.0, 96000.0, 22050.0})
    {
        gam::Domain domain(rate);
        QMLadderFilter pair, reference;
        pair.setDomain(domain);
        reference.setDomain(domain);
        InputSource source;
        int frame = 0;
        for (const Setting& s : settings)
            for (int kind = 0; kind < 6; ++kind)
            {
                for (QMLadderFilter* f : {&pair, &reference})
                {
                    QMLadderFilter::Channel* channels[2] = {&f->left, &f->right};
                    for (int c = 0; c < 2; ++c)
                    {
                        channels[c]->cutoff = f->twoPi * s.cutoffHz[c];
                        channels[c]->resonance = s.resonance[c];
                        channels[c]->outputStage = s.stage[c];
                    }
                }
                for (int i = 0; i < 2000; ++i, ++frame)
                {
                    // The cutoff moves every sample through a part of each run.
                    if (i < 500)
                        for (QMLadderFilter* f : {&pair, &reference})
                            f->left.cutoff *= 1.0005;
                    const float l = source.next(frame, kind);
                    const float r = s.equalInputs ? l : source.next(frame + 11, (kind + 1) % 6);
                    const StereoFrame out = pair.processStereo({l, r});
                    const float expectedLeft = reference.processSample(reference.left, l);
                    const float expectedRight = reference.processSample(reference.right, r);
                    ASSERT_EQ(bits(out.left), bits(expectedLeft)) << rate << " kind " << kind << " at " << i;
                    ASSERT_EQ(bits(out.right), bits(expectedRight))
                        << rate << " kind " << kind << " at " << i;
                }
                for (int k = 0; k < 4; ++k)
                {
                    ASSERT_EQ(bits(pair.left.state[k]), bits(reference.left.state[k]));
                    ASSERT_EQ(bits(pair.right.state[k]), bits(reference.right.state[k]));
                }
                // A NaN stays in the states: the next run starts from silence.
                if (kind == 5)
                {
                    pair.clear();
                    reference.clear();
                }
            }
        // A rate change on the way: the next rate's run starts from the states left here.
        domain.spu(rate * 2.0);
    }
}

// Every float the saturators can be handed, thinned to every 4099th bit pattern, as the input and as each
// stage's state of both channels (so that every lane of the pass sees it), through the pass and the scalar
// step with the library: a sample of the exhaustive check the pass was built with. The states after one
// step hold each saturator's value far above their rounding.
TEST_P(LadderWidths, LadderSaturatorAgreesAcrossTheFloats)
{
    gam::Domain domain(48000.0);
    QMLadderFilter pair, reference;
    pair.setDomain(domain);
    reference.setDomain(domain);
    for (std::uint64_t pattern = 0; pattern < (1ull << 32); pattern += 4099)
    {
        float v[9];
        for (std::uint32_t j = 0; j < 9; ++j)
            v[j] = std::bit_cast<float>(std::uint32_t(pattern + j * 477218597u));
        for (QMLadderFilter* f : {&pair, &reference})
        {
            f->left.stepsPerSample = f->right.stepsPerSample = 1;
            f->left.resonance = f->right.resonance = 0.0;
            f->left.cutoff = f->right.cutoff = f->twoPi * 5000.0;
            f->left.outputStage = f->right.outputStage = 0;
            for (int i = 0; i < 4; ++i)
            {
                f->left.state[i] = double(v[i]);
                f->right.state[i] = double(v[4 + i]);
            }
        }
        const StereoFrame out = pair.processStereo({v[8], -v[8]});
        ASSERT_EQ(bits(out.left), bits(reference.processSample(reference.left, v[8]))) << pattern;
        ASSERT_EQ(bits(out.right), bits(reference.processSample(reference.right, -v[8]))) << pattern;
        for (int i = 0; i < 4; ++i)
        {
            ASSERT_EQ(bits(pair.left.state[i]), bits(reference.left.state[i])) << pattern << " stage " << i;
            ASSERT_EQ(bits(pair.right.state[i]), bits(reference.right.state[i])) << pattern << " stage " << i;
        }
    }
}

// The coefficients and the chain's outputs as every stage computing its own tangent gives them.
TEST(EffectCoreShortcuts, AllPassChainMatchesPerStageCoefficients)
{
    gam::Domain domain(44100.0);
    MultiStageHervaneAllPass chain(48);
    chain.setDomain(domain);
    std::vector<gam::AllPass1<float, float>> reference(48);
    float lastButOne = 0.0f;
    InputSource source;
    int frame = 0;
    for (const float tune : {0.0f, 0.0f, 0.37f, 1.0f, 0.0f})
        for (const int count : {12, 2, 48, 5})
        {
            chain.setStageCount(count);
            chain.tune = tune;
            for (int i = 0; i < 3000; ++i, ++frame)
            {
                if (i == 1500 && count == 5)
                    domain.spu(domain.spu() == 44100.0 ? 96000.0 : 44100.0);
                const float p = 0.5f + 0.5f * std::sin(0.002f * float(frame));
                chain.setSweepPosition(p);
                const int active = chain.getActiveStages();
                const double rate = domain.spu();
                const float base = 20.0f + (22000.0f / float(active) - 20.0f) * p;
                for (int j = 0; j < active; ++j)
                {
                    const float f = base * (1.0f + float(j) * tune);
                    const double k = std::tan(std::numbers::pi * std::clamp(double(f) / rate, 0.0, 0.499) -
                                              std::numbers::pi / 4.0);
                    ASSERT_EQ(bits(chain.coefficient(j)), bits(float(k))) << j << " at " << frame;
                    reference[size_t(j)].coef(float(k));
                }
                float x = source.next(frame, frame / 1000 % 5);
                const float y = chain.process(x);
                for (int j = 0; j < active; ++j)
                {
                    x = reference[size_t(j)](x);
                    if (std::fabs(reference[size_t(j)].state()) < 1.0e-20f)
                        reference[size_t(j)].zero();
                    if (j == active - 2)
                        lastButOne = x;
                }
                // The output is the last stage's through the chain's own fade; the states and the
                // coefficients make it.
                static_cast<void>(y);
                ASSERT_EQ(bits(chain.secondToLastOutput()), bits(lastButOne)) << frame;
                for (int j = 0; j < active; ++j)
                    ASSERT_EQ(bits(chain.state(j)), bits(reference[size_t(j)].state()));
            }
        }
}

// The stage coefficient against the library's tangent for every 1009th float frequency from 0 to past
// Nyquist (the 0.499 clamp), negative and non-finite ones, at rates from 8 kHz to 192 kHz: a sample of the
// exhaustive check the coefficient was built with.
TEST(EffectCoreShortcuts, AllPassCoefficientMatchesTheLibraryTangent)
{
    const auto libraryCoefficient = [](float hz, double rate)
    {
        return float(
            std::tan(std::numbers::pi * std::clamp(double(hz) / rate, 0.0, 0.499) - std::numbers::pi / 4.0));
    };
    for (const double rate : {8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
    {
        const auto top = std::bit_cast<std::uint32_t>(float(0.6 * rate));
        for (std::uint32_t pattern = 0; pattern < top; pattern += 1009)
        {
            const float hz = std::bit_cast<float>(pattern);
            ASSERT_EQ(bits(MultiStageHervaneAllPass::coefficientFor(hz, rate)),
                      bits(libraryCoefficient(hz, rate)))
                << hz << " Hz at " << rate;
        }
        for (const float hz :
             {-0.0f, -20.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
              std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max(),
              std::numeric_limits<float>::denorm_min()})
        {
            const float k = MultiStageHervaneAllPass::coefficientFor(hz, rate);
            const float expected = libraryCoefficient(hz, rate);
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(k)) << hz;
            else
                EXPECT_EQ(bits(k), bits(expected)) << hz << " Hz at " << rate;
        }
    }
}

// Two chains swept and run as a pair against each alone: sweeps apart or one holding, equal and unequal
// stage counts (one chain fading while the other holds), one tuned and one not, extreme tunes, a rate
// change and loud, silent and NaN input.
TEST(EffectCoreShortcuts, AllPassPairMatchesEachChainAlone)
{
    gam::Domain domain(44100.0);
    MultiStageHervaneAllPass left(48), right(48), leftAlone(48), rightAlone(48);
    for (auto* c : {&left, &right, &leftAlone, &rightAlone})
        c->setDomain(domain);
    struct Setting
    {
        float tune[2];
        int count[2];
    };
    const Setting settings[] = {{{0.0f, 0.0f}, {12, 12}}, {{0.5f, 0.5f}, {48, 48}}, {{0.0f, 1.0f}, {6, 6}},
                                {{10.0f, 0.0f}, {2, 2}},  {{0.2f, 0.2f}, {24, 7}},  {{0.0f, 0.0f}, {3, 40}}};
    InputSource source;
    int frame = 0;
    for (const Setting& s : settings)
        for (int kind = 0; kind < 6; ++kind)
            for (int i = 0; i < 1500; ++i, ++frame)
            {
                if (i == 700 && kind == 2)
                    domain.spu(domain.spu() == 44100.0 ? 192000.0 : 44100.0);
                const float p = 0.5f + 0.5f * std::sin(0.002f * float(frame));
                const float q = 0.5f + 0.5f * std::cos(0.003f * float(frame));
                // The position holds now and then, so that one chain of the pair moves alone.
                const float leftPosition = (i / 3) % 4 == 0 ? 0.25f : p;
                const float rightPosition = (i / 5) % 3 == 1 ? 0.75f : q;
                for (int c = 0; c < 2; ++c)
                {
                    MultiStageHervaneAllPass* pairChain = c == 0 ? &left : &right;
                    MultiStageHervaneAllPass* alone = c == 0 ? &leftAlone : &rightAlone;
                    for (auto* chain : {pairChain, alone})
                    {
                        chain->tune = s.tune[c];
                        chain->setStageCount(s.count[c]);
                    }
                    alone->setSweepPosition(c == 0 ? leftPosition : rightPosition);
                }
                MultiStageHervaneAllPass::setSweepPositions(left, right, leftPosition, rightPosition);
                const StereoFrame x{source.next(frame, kind), source.next(frame + 5, (kind + 2) % 6)};
                const StereoFrame y = MultiStage1PAllPassBase::processPair(left, right, x);
                ASSERT_EQ(bits(y.left), bits(leftAlone.process(x.left))) << frame;
                ASSERT_EQ(bits(y.right), bits(rightAlone.process(x.right))) << frame;
                ASSERT_EQ(bits(left.secondToLastOutput()), bits(leftAlone.secondToLastOutput())) << frame;
                ASSERT_EQ(bits(right.secondToLastOutput()), bits(rightAlone.secondToLastOutput())) << frame;
                for (int j = 0; j < 48; ++j)
                {
                    ASSERT_EQ(bits(left.state(j)), bits(leftAlone.state(j))) << frame;
                    ASSERT_EQ(bits(right.state(j)), bits(rightAlone.state(j))) << frame;
                }
                // A NaN stays in the states: the next run starts from silence.
                if (kind == 5 && i == 1499)
                    for (auto* c : {&left, &right, &leftAlone, &rightAlone})
                        c->clear();
            }
}

// A line whose reads are compared with the read position worked out afresh every time.
class ExposedLine : public QMLinearDelay
{
public:
    using QMLinearDelay::QMLinearDelay;

    float freshRead(float seconds) const
    {
        double s = double(seconds) * spu();
        if (!std::isfinite(s))
            s = 0.0;
        const double whole = std::floor(s);
        const float f = float(s - whole);
        const double ring = double(size);
        long long n = (long long)(whole >= 0.0 && whole < ring ? whole : std::fmod(whole, ring));
        const auto at = [&](long long i)
        {
            long long r = i % size;
            return buffer[size_t(r < 0 ? r + size : r)];
        };
        return (1.0f - f) * at(writeIndex - 1 - n) + f * at(writeIndex - 2 - n);
    }
};

TEST(EffectCoreShortcuts, DelayReadsReuseTheirPositionOnlyWhileItHolds)
{
    gam::Domain domain(48000.0);
    ExposedLine line(0.01f, 0.5f);
    line.setDomain(domain);
    InputSource source;
    const float times[] = {0.01f,   0.01f, 0.0123f, 0.0f,
                           -0.002f, 0.7f,  1.0e9f,  std::numeric_limits<float>::infinity(),
                           0.01f,   0.25f};
    for (int i = 0; i < 20000; ++i)
    {
        if (i == 7000)
            domain.spu(44100.0);
        if (i == 13000)
            line.resize(0.3f);
        line.write(source.next(i, 1));
        // Runs of one time (the position reused) between changes, and a gliding time.
        const float t = i % 3000 < 1500 ? times[(i / 150) % 10] : 0.02f + 1.0e-6f * float(i % 1500);
        ASSERT_EQ(bits(line.read(t)), bits(line.freshRead(t))) << i << " at " << t;
        const float processed = line.process(source.next(i, 0));
        ASSERT_EQ(bits(processed), bits(line.freshRead(line.delaySmoother.current))) << i;
    }
}

TEST(EffectCoreShortcuts, InterpolatedFilterMatchesRecomputingEverySample)
{
    gam::Domain domain(48000.0);
    for (const int type : {0, 1, 2})
    {
        QMInterpolatedFilter filter(type);
        QMBiquad reference;
        filter.setDomain(domain);
        reference.domain(domain);
        reference.type(static_cast<gam::FilterType>(type));
        QMInterpolator cutoff{0.05f, 20000.0f};
        cutoff.setDomain(domain);
        InputSource source;
        for (int i = 0; i < 30000; ++i)
        {
            // Glides, holds (the smoother settles), a rate change, a new Q and at last a NaN target.
            const float target =
                i < 8000 ? 300.0f : (i < 29000 ? 5000.0f : std::numeric_limits<float>::quiet_NaN());
            if (i == 20000)
                domain.spu(96000.0);
            if (i == 25000)
            {
                filter.biquad.res(3.0);
                reference.res(3.0);
            }
            filter.cutoffSmoother.setTarget(target);
            cutoff.setTarget(target);
            const StereoFrame in{source.next(i, 1), source.next(i, 0)};
            filter.processStereo(in);
            reference.freq(cutoff.getNextValue());
            const double got[] = {filter.biquad.b0(), filter.biquad.b1(), filter.biquad.b2(),
                                  filter.biquad.a1(), filter.biquad.a2()};
            const double expected[] = {reference.b0(), reference.b1(), reference.b2(), reference.a1(),
                                       reference.a2()};
            for (int c = 0; c < 5; ++c)
                ASSERT_EQ(bits(got[c]), bits(expected[c])) << type << " coefficient " << c << " at " << i;
        }
    }
}

TEST(EffectCoreShortcuts, InterpolatedFilterAtRestMatchesTheFullPass)
{
    gam::Domain domain(48000.0);
    for (const int type : {0, 1})
    {
        QMInterpolatedFilter filter(type), reference(type);
        for (auto* f : {&filter, &reference})
        {
            f->setDomain(domain);
            f->cutoffSmoother.setValue(type == 0 ? 20000.0f : 20.0f);
            f->reset();
        }
        InputSource source;
        for (int i = 0; i < 40000; ++i)
        {
            // Rests, a glide, an enable fade out and back in, a reset mid-glide, a new Q while at rest.
            if (i == 5000 || i == 30000)
                for (auto* f : {&filter, &reference})
                    f->cutoffSmoother.setTarget(i == 5000 ? 700.0f : 9000.0f);
            if (i == 12000 || i == 18000)
                for (auto* f : {&filter, &reference})
                    f->enableFader.switchTo(i == 12000 ? 0.0f : 1.0f);
            if (i == 30100)
                for (auto* f : {&filter, &reference})
                    f->reset();
            if (i == 35000)
                for (auto* f : {&filter, &reference})
                    f->biquad.res(4.0);
            const StereoFrame in{source.next(i, 1), source.next(i, 0)};
            const bool mono = (i / 1000) % 3 == 2;
            StereoFrame got, expected;
            const float hz = reference.cutoffSmoother.getNextValue();
            if (bits(double(hz)) != bits(reference.biquad.freq()))
                reference.biquad.freq(hz);
            if (mono)
            {
                got.left = filter.processMono(in.left);
                expected.left = reference.enableFader.mix(in.left, reference.biquad.processMono(in.left));
            }
            else
            {
                got = filter.processStereo(in);
                expected = reference.enableFader.mixStereo(in, reference.biquad.processStereo(in));
            }
            ASSERT_EQ(bits(got.left), bits(expected.left)) << type << " at " << i;
            ASSERT_EQ(bits(got.right), bits(expected.right)) << type << " at " << i;
            ASSERT_EQ(bits(filter.cutoffSmoother.current), bits(reference.cutoffSmoother.current)) << i;
        }
    }
}
} // namespace

namespace
{
// The multitap core with its sums over every tap forced, as before taps resting at 0 were passed over.
class EveryTapMultitap : public QMWindowedMultitapDelay
{
public:
    using QMWindowedMultitapDelay::QMWindowedMultitapDelay;
    void visitEveryTap() { wildSample = true; }
};

TEST(EffectCoreShortcuts, MultitapSumsMatchVisitingEveryTap)
{
    gam::Domain domain(48000.0);
    EveryTapMultitap fast(2.0f, 16), reference(2.0f, 16);
    reference.visitEveryTap();
    for (EveryTapMultitap* core : {&fast, &reference})
    {
        core->setDomain(domain);
        core->setDelayTimes(0.05f, 0.08f);
        core->setFeedback(0.6f);
        core->reset();
    }
    InputSource source;
    const int counts[] = {8, 16, 2, 5, 16, 3};
    for (int i = 0; i < 60000; ++i)
    {
        if (i == 40000)
            domain.spu(44100.0);
        for (EveryTapMultitap* core : {&fast, &reference})
        {
            core->activeTaps = counts[(i / 5000) % 6];
            core->amps = i < 30000 ? 0.8f : 1.3f;
            core->space = i < 20000 ? 1.0f : 0.6f;
        }
        const float l = source.next(i, 1);
        const StereoFrame in{l, (i / 10000) % 2 == 0 ? l : source.next(i, 0)};
        const StereoFrame a = fast.processStereo(in);
        const StereoFrame b = reference.processStereo(in);
        ASSERT_EQ(bits(a.left), bits(b.left)) << i;
        ASSERT_EQ(bits(a.right), bits(b.right)) << i;
        const float m = fast.processMono(in.left);
        ASSERT_EQ(bits(m), bits(reference.processMono(in.left))) << i;
    }
}
} // namespace

namespace
{
// The multitap core summing its taps one read at a time, as before the sums ran side by side.
class TapByTapMultitap : public QMWindowedMultitapDelay
{
public:
    using QMWindowedMultitapDelay::QMWindowedMultitapDelay;
    StereoFrame processStereo(StereoFrame in) override { return processStereoSumming(in, false); }
};

TEST(EffectCoreShortcuts, MultitapLanesMatchSummingTapByTap)
{
    gam::Domain domain(48000.0);
    QMWindowedMultitapDelay fast(2.0f, 16);
    TapByTapMultitap reference(2.0f, 16);
    for (QMWindowedMultitapDelay* core : {&fast, static_cast<QMWindowedMultitapDelay*>(&reference)})
    {
        core->setDomain(domain);
        core->setDelayTimes(0.05f, 0.08f);
        core->setFeedback(0.9f);
        core->reset();
    }
    InputSource source;
    const int counts[] = {8, 16, 2, 5, 16, 3, 9};
    for (int i = 0; i < 70000; ++i)
    {
        if (i == 40000)
            domain.spu(44100.0);
        for (QMWindowedMultitapDelay* core : {&fast, static_cast<QMWindowedMultitapDelay*>(&reference)})
        {
            core->activeTaps = counts[(i / 5000) % 7];
            core->amps = i < 30000 ? 0.8f : 1.3f;
            core->space = i < 20000 ? 1.0f : 0.6f;
            // Times that glide, differ per channel and wrap the ring's fractions.
            core->setDelayTimes(0.01f + 0.3f * float((i / 7000) % 3), 0.0123f + 0.2f * float((i / 9000) % 4));
        }
        const int kind = (i / 10000) % 6;
        const float l = source.next(i, kind);
        const StereoFrame in{l, (i / 10000) % 2 == 0 ? -0.5f * l : source.next(i, 1)};
        const StereoFrame a = fast.processStereo(in);
        const StereoFrame b = reference.processStereo(in);
        ASSERT_EQ(bits(a.left), bits(b.left)) << i;
        ASSERT_EQ(bits(a.right), bits(b.right)) << i;
        ASSERT_EQ(bits(fast.feedbackFrame.left), bits(reference.feedbackFrame.left)) << i;
        ASSERT_EQ(bits(fast.feedbackFrame.right), bits(reference.feedbackFrame.right)) << i;
        // Mono frames now and then leave the two lines' write phases apart.
        if (i % 1000 == 999)
        {
            ASSERT_EQ(bits(fast.processMono(l)), bits(reference.processMono(l))) << i;
        }
    }
}
} // namespace

namespace
{
// Four rings read and written side by side against one at a time: positions within a ring, past it,
// before 0, at the wrap, huge and not finite; rings that share their layout and rings that do not.
TEST(EffectCoreShortcuts, GigaRingsSideBySideMatchOneAtATime)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float odd[] = {0.0f,
                         -0.0f,
                         1.0f,
                         0.5f,
                         -3.0f,
                         1.0e9f,
                         -1.0e9f,
                         std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
    for (const bool sameLayout : {true, false})
    {
        QMGigaDelayLine fast[4], reference[4];
        for (int k = 0; k < 4; ++k)
        {
            const int size = sameLayout ? 37 : 37 + 5 * k;
            fast[k].resize(size);
            reference[k].resize(size);
        }
        const QMGigaDelayLine* const fastRings[4] = {&fast[0], &fast[1], &fast[2], &fast[3]};
        QMGigaDelayLine* const writable[4] = {&fast[0], &fast[1], &fast[2], &fast[3]};
        for (int i = 0; i < 20000; ++i)
        {
            float lengths[4];
            for (int k = 0; k < 4; ++k)
            {
                const float size = float(fast[k].size);
                switch ((i / 500 + k) % 5)
                {
                case 0:
                    lengths[k] = unit(random) * size;
                    break;
                case 1:
                    lengths[k] = float((i + k) % (fast[k].size + 2)); // whole positions, the wrap, past it
                    break;
                case 2:
                    lengths[k] = (unit(random) - 0.5f) * 5.0f * size;
                    break;
                case 3:
                    lengths[k] = odd[size_t(i + k) % 9];
                    break;
                default:
                    lengths[k] = size - unit(random) * 2.0f;
                    break;
                }
            }
            double got[4];
            QMGigaDelayLine::readFour(fastRings, lengths, got);
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(bits(got[k]), bits(reference[k].read(lengths[k])))
                    << i << " ring " << k << " at " << lengths[k];
            double values[4];
            for (int k = 0; k < 4; ++k)
                values[k] = i % 211 == k ? std::numeric_limits<double>::quiet_NaN()
                                         : (i % 307 == k ? 1.0e-310 : double(unit(random)) - 0.5);
            QMGigaDelayLine::writeFour(writable, values);
            for (int k = 0; k < 4; ++k)
                reference[k].write(values[k]);
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(fast[k].writeIndex, reference[k].writeIndex) << i;
        }
        for (int k = 0; k < 4; ++k)
            for (size_t n = 0; n < fast[k].buffer.size(); ++n)
                ASSERT_EQ(bits(fast[k].buffer[n]), bits(reference[k].buffer[n]));
    }
}
} // namespace

namespace
{
// The reverbs as before their shortcuts: every smoother stepped every sample, every setter computing
// afresh.
class AlwaysSteppingGiga : public QMGigaReverb
{
public:
    void forget()
    {
        smootherRest.wake();
        roomSet = false;
        reverbTimeSet = false;
        earlyLevelSet = {};
        tailLevelSet = {};
        buffersZero = false; // every clear fills
    }
};

class AlwaysSteppingPlate : public QMDattorroReverb
{
public:
    void forget() { smootherRest.wake(); }
};

TEST(EffectCoreShortcuts, ReverbsSkipOnlyWorkThatChangesNothing)
{
    gam::Domain domain(48000.0);
    auto fast = std::make_unique<QMGigaReverb>();
    auto reference = std::make_unique<AlwaysSteppingGiga>();
    auto plateFast = std::make_unique<QMDattorroReverb>();
    auto plateReference = std::make_unique<AlwaysSteppingPlate>();
    for (QMGigaReverb* r : {fast.get(), static_cast<QMGigaReverb*>(reference.get())})
    {
        r->setDomain(domain);
        r->setDamping(0.3);
    }
    for (QMDattorroReverb* r : {plateFast.get(), static_cast<QMDattorroReverb*>(plateReference.get())})
    {
        r->setDomain(domain);
        r->setDecay(0.7f);
        r->setDiffusion(0.75f, 0.625f, 0.7f, 0.5f);
        r->setDamping(0.2f);
        r->setInputBandwidth(0.9f);
        r->setModulation(0.5f, 8.0f);
    }
    InputSource source;
    for (int i = 0; i < 260000; ++i)
    {
        if (i == 200000)
            domain.spu(44100.0);
        reference->forget();
        plateReference->forget();
        if (i % 100 == 0)
        {
            // As the effect does: every setter every 100 samples, most of the time with what it had.
            const double room = i < 120000 ? 100.0 : 40.0;
            const double time = i < 60000 ? 5.0 : (i < 160000 ? 2.0 : 9.0);
            const double early = i < 90000 ? -6.0 : -12.0;
            for (QMGigaReverb* r : {fast.get(), static_cast<QMGigaReverb*>(reference.get())})
            {
                if (r == reference.get())
                    reference->forget();
                r->setRoomSize(room);
                r->setReverbTime(time);
                r->setEarlyLevel(early);
                r->setTailLevel(-3.0);
            }
        }
        // Clears of untouched, written and just emptied buffers, and a flush held and let go.
        if (i == 0 || i == 70000 || i == 100000 || i == 100001 || i == 130000 || i == 180000)
            for (QMGigaReverb* r : {fast.get(), static_cast<QMGigaReverb*>(reference.get())})
            {
                if (i == 130000)
                    r->setFlush(true);
                else if (i == 180000)
                    r->setFlush(false);
                else
                    r->flush();
            }
        if (i == 150000)
            for (QMDattorroReverb* r :
                 {plateFast.get(), static_cast<QMDattorroReverb*>(plateReference.get())})
            {
                r->setDecay(0.4f);
                r->setModulation(1.5f, 3.0f);
            }

        const int kind = (i / 20000) % 3 == 2 ? 3 : (i / 20000) % 2;
        float l = source.next(i, kind), r = source.next(i, 0);
        float l2 = l, r2 = r;
        fast->processStereo(l, r);
        reference->processStereo(l2, r2);
        ASSERT_EQ(bits(l), bits(l2)) << i;
        ASSERT_EQ(bits(r), bits(r2)) << i;
        const StereoFrame in{source.next(i, 1), source.next(i, 0)};
        const StereoFrame a = plateFast->tick(in, 0.9f);
        const StereoFrame b = plateReference->tick(in, 0.9f);
        ASSERT_EQ(bits(a.left), bits(b.left)) << i;
        ASSERT_EQ(bits(a.right), bits(b.right)) << i;
    }
}
} // namespace
