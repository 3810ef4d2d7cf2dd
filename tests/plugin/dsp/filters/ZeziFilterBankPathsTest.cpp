#include "dsp/filters/QMVantrelMoogFilter.h"
#include "dsp/filters/ZeziFilterBank.h"
#include "gam/Domain.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace
{

constexpr double rates[] = {44100.0, 96000.0};

std::uint32_t bits(float v)
{
    return std::bit_cast<std::uint32_t>(v);
}

// The controls a voice moves: a gliding or settled cutoff, a resonance sweep, the drive switch.
struct Automation
{
    bool gliding;
    int n = 0;

    void apply(ZeziFilterBank& bank) const
    {
        if (n % 97 == 0)
            bank.setResonance(1.0f + float((n / 97) % 11));
        if (n % 1500 == 0)
            bank.setDriveOn((n / 1500) % 2 == 1);
        if (gliding && n % 400 == 0)
            bank.setCutoff((n / 400) % 2 == 0 ? 60.0f : 15000.0f);
    }
};

void configure(ZeziFilterBank& bank, gam::Domain& d, int type)
{
    bank.setDomain(d);
    bank.setCutoff(700.0f);
    bank.setResonance(4.0f);
    bank.setDrive(0.7f);
    bank.setFilterType(type);
    bank.reset();
}

// Noise with stretches of exact zeros (both signs) and silence long enough for the states to flush.
float input(std::mt19937& rng, int n)
{
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const int phase = n % 3000;
    if (phase >= 2400)
        return (phase % 2) == 0 ? 0.0f : -0.0f;
    return noise(rng);
}

} // namespace

// Frames with equal channels take the one-channel path; frames whose right channel differs run both
// channels. Each channel depends only on its own input, so the first bank's left output must be the
// second's bit for bit, for every type, through glides, resonance and drive changes, a channel split and
// a clear.
TEST(ZeziFilterBankPaths, EqualChannelFramesMatchTheTwoChannelRunBitForBit)
{
    for (double rate : rates)
        for (int type = 0; type < ZeziFilterBank::numTypes; ++type)
            for (bool gliding : {false, true})
            {
                gam::Domain d(rate);
                ZeziFilterBank linked, apart;
                configure(linked, d, type);
                configure(apart, d, type);
                std::mt19937 rng(type * 7 + (gliding ? 1 : 0));
                std::uniform_real_distribution<float> other(-1.0f, 1.0f);
                for (int n = 0; n < 9000; ++n)
                {
                    const Automation automation{gliding, n};
                    automation.apply(linked);
                    automation.apply(apart);
                    if (n == 5000)
                    {
                        linked.clear();
                        apart.clear();
                    }
                    const float x = input(rng, n);
                    // One frame apart in the first bank too: its channels part until the clear.
                    const float right = n == 4000 ? x * 0.5f : x;
                    linked.updateCoefficients();
                    apart.updateCoefficients();
                    const StereoFrame a = linked.processStereo({x, right});
                    const StereoFrame b = apart.processStereo({x, other(rng)});
                    ASSERT_EQ(bits(a.left), bits(b.left)) << "type " << type << " at " << rate
                                                          << (gliding ? ", gliding" : "") << ", frame " << n;
                    if (n < 4000 || n >= 5000)
                    {
                        ASSERT_EQ(bits(a.right), bits(a.left)) << "type " << type << ", frame " << n;
                    }
                }
            }
}

namespace
{

// The ladder as its stages' full one-pole arithmetic writes it, fed the filter's own coefficients.
struct ReferenceLadder
{
    QMVantrelVAOnePole stages[4];

    float tick(const QMVantrelMoogFilter& m, float x, float drive)
    {
        const QMVantrelVAOnePole* own[] = {&m.stage1, &m.stage2, &m.stage3, &m.stage4};
        double sigma = 0.0;
        for (int i = 0; i < 4; ++i)
        {
            stages[i].alpha = own[i]->alpha;
            stages[i].beta = own[i]->beta;
            sigma += double(stages[i].feedbackOutput(QMVantrelVAOnePole::Channel::mono));
        }
        auto u =
            static_cast<float>(((double(m.auxControl) * m.k + 1.0) * double(x) - m.k * sigma) * m.alpha0);
        if (m.driveOn)
            u = std::tanh(drive * u);
        const auto c = m.coefficients();
        u = filtermath::softCeiling(u, c.knee, c.span);
        float lp[4];
        float v = u;
        for (int i = 0; i < 4; ++i)
            v = lp[i] = stages[i].tick(QMVantrelVAOnePole::Channel::mono, v);
        return filtermath::softCeiling(
            static_cast<float>(m.A * u + m.B * lp[0] + m.C * lp[1] + m.D * lp[2] + m.E * lp[3]), c.guardKnee,
            ladderGuardSpan);
    }
};

} // namespace

// The ladder skips its stages' neutral terms and, for the single-tap outputs, the zero weights.
TEST(QMVantrelMoogFilter, EveryModeMatchesTheFullStageArithmeticBitForBit)
{
    using M = QMVantrelMoogFilter;
    for (double rate : rates)
        for (int mode : {M::lp24, M::lp12, M::bp24, M::bp12, M::hp24, M::hp12})
            for (bool gliding : {false, true})
            {
                gam::Domain d(rate);
                QMVantrelMoogFilter moog;
                moog.mode = mode;
                moog.setDomain(d);
                moog.cutoffSmoother.setTarget(900.0f);
                moog.driveSmoother.setTarget(1.4f);
                moog.reset();
                ReferenceLadder reference;
                std::mt19937 rng(mode * 3 + (gliding ? 1 : 0));
                for (int n = 0; n < 9000; ++n)
                {
                    if (n % 97 == 0)
                        moog.setResonance(1.0f + float((n / 97) % 11));
                    if (n % 1500 == 0)
                        moog.driveOn = (n / 1500) % 2 == 1;
                    if (gliding && n % 400 == 0)
                        moog.cutoffSmoother.setTarget((n / 400) % 2 == 0 ? 40.0f : 18000.0f);
                    moog.updateCoefficients();
                    const float x = input(rng, n);
                    const float y = moog.processMono(x);
                    const float expected = reference.tick(moog, x, moog.driveSmoother.current);
                    ASSERT_EQ(bits(y), bits(expected))
                        << "mode " << mode << " at " << rate << ", frame " << n;
                    ASSERT_EQ(bits(moog.stage4.z1), bits(reference.stages[3].z1));
                }
            }
}
