#include "plugin/dsp/FilterTestSupport.h"
#include "dsp/filters/QMVantrelKorgThreeFiveFilter.h"
#include "dsp/filters/QMVantrelMoogFilter.h"
#include "dsp/filters/QMVantrelSEMFilter.h"
#include "dsp/filters/QMVantrelTBFilter.h"
#include "dsp/filters/QMVantrelVAOnePole.h"
#include "dsp/filters/QMVantrelizedBiquad.h"
#include "gam/Domain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace
{

using filtertest::gainDb;

constexpr double rates[] = {44100.0, 48000.0};

// Analog frequency seen by a trapezoidal filter prewarped at fc with the program's 2 pi (44/7).
double warped(double f, double fc, double rate)
{
    return std::tan(filtertest::pi * f / rate) / std::tan(22.0 / 7.0 * fc / rate);
}

// Prepares a filter as the bank's owner does: domain, settings, reset; then one
// coefficient update and one sample per call.
template <class Filter>
std::function<float(float)> runner(Filter& f, gam::Domain& d, float cutoff, float resonance, bool drive)
{
    f.setDomain(d);
    f.driveOn = drive;
    f.cutoffSmoother.setTarget(cutoff);
    f.setResonance(resonance);
    f.reset();
    return [&f](float x)
    {
        f.updateCoefficients();
        return f.processMono(x);
    };
}

struct AnalogCase
{
    const char* name;
    int mode;
    double q; // SEM only
    double (*magnitude)(double w, double q);
};

double lp6(double w)
{
    return 1.0 / std::sqrt(1.0 + w * w);
}
double hp6(double w)
{
    return w / std::sqrt(1.0 + w * w);
}
double lp24(double w, double)
{
    return std::pow(lp6(w), 4.0);
}
double lp12(double w, double)
{
    return std::pow(lp6(w), 2.0);
}
double hp24(double w, double)
{
    return std::pow(hp6(w), 4.0);
}
double hp12(double w, double)
{
    return std::pow(hp6(w), 2.0);
}
double bp24(double w, double)
{
    return 4.0 * w * w / ((1.0 + w * w) * (1.0 + w * w));
}
double bp12(double w, double)
{
    return 2.0 * w / (1.0 + w * w);
}
double svfDen(double w, double q)
{
    return std::sqrt((1.0 - w * w) * (1.0 - w * w) + w * w / (q * q));
}
double svfLp(double w, double q)
{
    return 1.0 / svfDen(w, q);
}
double svfBp(double w, double q)
{
    return w / svfDen(w, q);
}
double svfHp(double w, double q)
{
    return w * w / svfDen(w, q);
}

// Without resonance the ladder's six outputs are exact binomial mixes of one-pole taps.
TEST(QMVantrelMoogFilter, OutputModesMatchTheirAnalogPrototypes)
{
    const AnalogCase cases[] = {{"LP24", 0, 0, lp24}, {"LP12", 1, 0, lp12}, {"BP24", 2, 0, bp24},
                                {"BP12", 3, 0, bp12}, {"HP24", 4, 0, hp24}, {"HP12", 5, 0, hp12}};
    for (double rate : rates)
        for (const auto& c : cases)
            for (double f : {100.0, 1000.0, 4000.0})
            {
                gam::Domain d(rate);
                QMVantrelMoogFilter moog;
                moog.mode = c.mode;
                auto run = runner(moog, d, 1000.0f, 1.0f, false);
                const double expected = filtertest::toDb(c.magnitude(warped(f, 1000.0, rate), 0.0));
                EXPECT_NEAR(gainDb(run, rate, f), expected, 0.05) << c.name << " at " << f << " Hz, " << rate;
            }
}

TEST(QMVantrelSEMFilter, OutputModesMatchTheStateVariablePrototype)
{
    const AnalogCase cases[] = {{"LP", 0, 0.5, svfLp},
                                {"BP", 1, 0.5, svfBp},
                                {"HP", 2, 0.5, svfHp},
                                {"LP q25", 0, 25.0, svfLp},
                                {"BP q25", 1, 25.0, svfBp}};
    for (double rate : rates)
        for (const auto& c : cases)
            for (double f : {200.0, 1000.0, 5000.0})
            {
                gam::Domain d(rate);
                QMVantrelSEMFilter sem;
                sem.mode = c.mode;
                const float r = c.q == 0.5 ? 1.0f : 11.0f;
                auto run = runner(sem, d, 1000.0f, r, false);
                const double expected = filtertest::toDb(c.magnitude(warped(f, 1000.0, rate), c.q));
                EXPECT_NEAR(gainDb(run, rate, f, 0.01, 1.0), expected, 0.05)
                    << c.name << " at " << f << " Hz, " << rate;
            }
}

TEST(QMVantrelSEMFilter, NotchRemovesTheCutoffAndBlendMixesLowAndHigh)
{
    gam::Domain d(48000.0);
    QMVantrelSEMFilter notch;
    notch.mode = QMVantrelSEMFilter::notchMode;
    auto runNotch = runner(notch, d, 2000.0f, 1.0f, false);
    EXPECT_LT(gainDb(runNotch, 48000.0, 2000.0), -40.0);
    EXPECT_NEAR(gainDb(runNotch, 48000.0, 50.0), 0.0, 0.05);

    QMVantrelSEMFilter blend;
    blend.mode = 7;
    auto runBlend = runner(blend, d, 2000.0f, 1.0f, false);
    // Half the low-pass plus half the high-pass: -6 dB far from the cutoff on either side.
    EXPECT_NEAR(gainDb(runBlend, 48000.0, 30.0), -6.02, 0.05);
    EXPECT_NEAR(gainDb(runBlend, 48000.0, 20000.0), -6.02, 0.3);
}

TEST(QMVantrelVAOnePole, LowAndHighOutputsFollowTheOnePolePrototype)
{
    for (double rate : rates)
        for (bool low : {true, false})
            for (double f : {100.0, 1000.0, 8000.0})
            {
                gam::Domain d(rate);
                QMVantrelVAOnePole pole;
                pole.lowPass = low;
                auto run = runner(pole, d, 1000.0f, 1.0f, false);
                const double w = warped(f, 1000.0, rate);
                const double expected = filtertest::toDb(low ? lp6(w) : hp6(w));
                // The fast tangent is good to a few hundredths of a dB here.
                EXPECT_NEAR(gainDb(run, rate, f), expected, 0.03) << (low ? "LP" : "HP") << f << " " << rate;
            }
}

// At the lowest resonance the low-pass is two cascaded poles and the
// high-pass a single pole (the feedback loop carries almost nothing).
TEST(QMVantrelKorgThreeFiveFilter, LowPassAndHighPassResponses)
{
    for (double rate : rates)
    {
        gam::Domain d(rate);
        QMVantrelKorgThreeFiveFilter lp;
        auto runLp = runner(lp, d, 1000.0f, 1.0f, false);
        for (double f : {50.0, 1000.0, 10000.0})
            EXPECT_NEAR(gainDb(runLp, rate, f), filtertest::toDb(lp12(warped(f, 1000.0, rate), 0)), 0.1) << f;

        QMVantrelKorgThreeFiveFilter hp;
        hp.lowPassMode = false;
        auto runHp = runner(hp, d, 1000.0f, 1.0f, false);
        for (double f : {100.0, 1000.0, 15000.0})
            EXPECT_NEAR(gainDb(runHp, rate, f), filtertest::toDb(hp6(warped(f, 1000.0, rate))), 0.1) << f;

        // Full resonance raises a peak at the cutoff.
        QMVantrelKorgThreeFiveFilter res;
        auto runRes = runner(res, d, 1000.0f, 11.0f, false);
        EXPECT_GT(gainDb(runRes, rate, 1000.0, 0.001, 1.0), 15.0);
    }
}

// The diode ladder rolls off early and peaks near 0.6 of its cutoff.
TEST(QMVantrelTBFilter, FourPoleLowPassWithResonantPeak)
{
    for (double rate : rates)
    {
        gam::Domain d(rate);
        QMVantrelTBFilter tb;
        auto run = runner(tb, d, 1000.0f, 1.0f, false);
        EXPECT_NEAR(gainDb(run, rate, 30.0), -0.64, 0.1);
        EXPECT_NEAR(gainDb(run, rate, 1000.0), -30.8, 0.5);
        EXPECT_LT(gainDb(run, rate, 10000.0), -90.0);

        QMVantrelTBFilter res;
        auto runRes = runner(res, d, 1000.0f, 11.0f, false);
        EXPECT_GT(gainDb(runRes, rate, 600.0, 0.001, 1.0), gainDb(runRes, rate, 100.0, 0.001, 1.0) + 12.0);
    }
}

// The biquad's response is the cookbook one, prewarped with the exact pi.
TEST(QMVantrelizedBiquad, BiquadTypesAndResonance)
{
    for (double rate : rates)
    {
        gam::Domain d(rate);
        QMVantrelizedBiquad lp;
        auto run = runner(lp, d, 2000.0f, 1.0f, false);
        const auto analog = [&](double f, double q)
        {
            const double w = std::tan(filtertest::pi * f / rate) / std::tan(filtertest::pi * 2000.0 / rate);
            return filtertest::toDb(svfLp(w, q));
        };
        for (double f : {200.0, 2000.0, 8000.0})
            EXPECT_NEAR(gainDb(run, rate, f), analog(f, 1.0), 0.02) << f;

        lp.setResonance(4.0f);
        EXPECT_NEAR(gainDb(run, rate, 2000.0), filtertest::toDb(4.0), 0.05);

        QMVantrelizedBiquad bp;
        bp.biquad.type(gam::BAND_PASS_UNIT);
        auto runBp = runner(bp, d, 2000.0f, 3.0f, false);
        EXPECT_NEAR(gainDb(runBp, rate, 2000.0), 0.0, 0.02);
        EXPECT_LT(gainDb(runBp, rate, 200.0), -25.0);
    }
}

TEST(QMVantrelFilters, ResonanceControlMapsToEachFeedbackRange)
{
    gam::Domain d(48000.0);
    QMVantrelMoogFilter moog;
    QMVantrelTBFilter tb;
    QMVantrelKorgThreeFiveFilter korg;
    QMVantrelSEMFilter sem;
    for (QMVantrelBase* f : std::initializer_list<QMVantrelBase*>{&moog, &tb, &korg, &sem})
        f->setDomain(d);

    struct Row
    {
        float r;
        double moogK, tbK, korgK, semQ;
    };
    for (const Row row : {Row{1.0f, 0.0, 0.0, 0.01, 0.5}, Row{11.0f, 3.9, 13.0, 1.91, 25.0},
                          Row{6.0f, 1.95, 6.5, 0.96, 12.75}})
    {
        for (QMVantrelBase* f : std::initializer_list<QMVantrelBase*>{&moog, &tb, &korg, &sem})
            f->setResonance(row.r);
        EXPECT_NEAR(moog.k, row.moogK, 1e-12);
        EXPECT_NEAR(tb.k, row.tbK, 1e-12);
        EXPECT_NEAR(korg.k, row.korgK, 1e-6);
        EXPECT_NEAR(sem.q, row.semQ, 1e-5);
    }
}

TEST(QMVantrelFilters, ResonanceChangeRecomputesAtOnce)
{
    gam::Domain d(44100.0);
    QMVantrelMoogFilter moog;
    moog.setDomain(d);
    moog.cutoffSmoother.setTarget(1000.0f);
    moog.reset();
    const double settledAlpha0 = moog.alpha0;
    moog.setResonance(11.0f);
    EXPECT_NE(moog.alpha0, settledAlpha0);
    EXPECT_DOUBLE_EQ(moog.alpha0, 1.0 / (1.0 + 3.9 * moog.gamma4));

    QMVantrelSEMFilter sem;
    sem.setDomain(d);
    sem.reset();
    const double rho = sem.rho;
    sem.setResonance(11.0f);
    EXPECT_NEAR(sem.rho, rho - 2.0 + 1.0 / 25.0, 1e-9); // 2R went from 2 to 1/25
}

TEST(QMVantrelFilters, CutoffMovesBelowAThousandthOfAHertzLeaveCoefficientsAlone)
{
    gam::Domain d(44100.0);
    QMVantrelKorgThreeFiveFilter korg;
    korg.setDomain(d);
    korg.cutoffSmoother.setTarget(1000.0f);
    korg.reset();
    const float alpha = korg.stage1.alpha;
    const float last = korg.lastCutoff;

    korg.cutoffSmoother.jumpTo(1000.0005f);
    korg.updateCoefficients();
    EXPECT_EQ(korg.lastCutoff, last);
    EXPECT_EQ(korg.stage1.alpha, alpha);

    korg.cutoffSmoother.jumpTo(1000.5f);
    korg.updateCoefficients();
    EXPECT_EQ(korg.lastCutoff, 1000.5f);
    EXPECT_NE(korg.stage1.alpha, alpha);
}

TEST(QMVantrelTBFilter, CutoffIsHeldInsideTwentyToSixteenThousandHertz)
{
    gam::Domain d(96000.0);
    const auto stageAlphaAt = [&](float hz)
    {
        QMVantrelTBFilter tb;
        tb.setDomain(d);
        tb.cutoffSmoother.setTarget(hz);
        tb.reset();
        EXPECT_EQ(tb.lastCutoff, hz); // keeps the unclamped value
        return tb.stage1.alpha;
    };
    EXPECT_EQ(stageAlphaAt(19000.0f), stageAlphaAt(16000.0f));
    EXPECT_EQ(stageAlphaAt(5.0f), stageAlphaAt(20.0f));
    EXPECT_NE(stageAlphaAt(15000.0f), stageAlphaAt(16000.0f));
}

TEST(QMVantrelizedBiquad, FarCutoffJumpDipsTheLevelWhichThenRecovers)
{
    gam::Domain d(44100.0);
    QMVantrelizedBiquad vb;
    vb.setDomain(d);
    vb.cutoffSmoother.setTarget(20.0f);
    // reset dips by the whole distance from the smoother's 20 kHz start, with no threshold.
    vb.reset();
    EXPECT_NEAR(vb.dip.current, 1.0f - 0.3f * 19980.0f / 20000.0f, 1e-6f);
    for (int i = 0; i < 2205; ++i)
        vb.processMono(0.0f);
    EXPECT_NEAR(vb.dip.current, 1.0f, 1e-4f);

    // A jump far up: the level glides down towards 1 - 0.3 d, never by more than a small step a sample,
    // follows d up as the cutoff closes in and ends at 1.
    vb.cutoffSmoother.setTarget(20000.0f);
    float lowest = 1.0f, last = 1.0f, largestStep = 0.0f;
    for (int i = 0; i < 4410; ++i)
    {
        vb.updateCoefficients();
        vb.processMono(0.0f);
        lowest = std::min(lowest, vb.dip.current);
        largestStep = std::max(largestStep, std::fabs(vb.dip.current - last));
        last = vb.dip.current;
    }
    EXPECT_GE(lowest, 0.69f);
    EXPECT_LE(lowest, 0.8f);
    EXPECT_LT(largestStep, 0.005f);
    EXPECT_NEAR(vb.dip.current, 1.0f, 1e-3f);
    EXPECT_EQ(vb.biquad.gainSmoother.current, 1.0f) << "the dip stays out of the recursion";
}

// A sine at a low-pass's low cutoff whose target jumps far up: the dip lowers the output's level, it does
// not mute it. Inside the recursion a gain of 0.7 left a 100 Hz low-pass a hundredth of its level at once.
TEST(QMVantrelizedBiquad, AFarCutoffJumpDoesNotMuteALowCutoff)
{
    gam::Domain d(48000.0);
    QMVantrelizedBiquad vb;
    vb.setDomain(d);
    vb.driveOn = false;
    vb.cutoffSmoother.setTarget(100.0f);
    vb.reset();
    const auto sine = [](int i)
    {
        return std::sin(2.0f * 3.14159265f * 100.0f * float(i) / 48000.0f);
    };
    // The peak over each 1 ms: settled, then after the jump.
    const auto level = [&](int from)
    {
        float top = 0.0f;
        for (int i = from; i < from + 48; ++i)
        {
            vb.updateCoefficients();
            top = std::max(top, std::fabs(vb.processMono(sine(i))));
        }
        return top;
    };
    int n = 0;
    for (; n < 48000; n += 48)
        level(n);
    const float settled = level(n);
    n += 48;
    vb.cutoffSmoother.setTarget(20000.0f);
    for (int k = 0; k < 5; ++k, n += 48)
        EXPECT_GT(level(n), 0.5f * settled) << "ms " << k;
}

// A cutoff automated fast and far at high resonance over a non-negative input (a pulse of mean 0.2, as
// an oscillator with an offset gives): what a low cutoff stored of the input's mean must not come out
// when the cutoff or the dipped gain moves. The high-pass released it at up to 2e4 times the input.
TEST(QMVantrelizedBiquad, FastAutomationAtHighResonanceStaysBounded)
{
    struct Case
    {
        double rate;
        gam::FilterType type;
    };
    for (const Case c :
         {Case{44100.0, gam::HIGH_PASS}, Case{96000.0, gam::HIGH_PASS}, Case{192000.0, gam::HIGH_PASS},
          Case{384000.0, gam::HIGH_PASS}, Case{48000.0, gam::LOW_PASS}, Case{192000.0, gam::BAND_PASS_UNIT}})
    {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " at " << c.rate << " Hz");
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> uni(0.0f, 1.0f);
        gam::Domain d(c.rate);
        QMVantrelizedBiquad stereo, mono;
        for (auto* f : {&stereo, &mono})
        {
            f->setDomain(d);
            f->biquad.type(c.type);
            f->driveOn = false;
            f->cutoffSmoother.setTarget(20.0f);
            f->setResonance(11.0f);
            f->reset();
        }
        const int block = int(64.0 * c.rate / 48000.0);
        float phase = 0.0f, peak = 0.0f;
        for (int i = 0; i < int(c.rate * 4.0); ++i)
        {
            if (i % block == 0 && uni(rng) < 0.3f)
            {
                const float hz = uni(rng) < 0.3f ? (uni(rng) < 0.5f ? 20.0f : 20000.0f)
                                                 : 20.0f * std::pow(1000.0f, uni(rng));
                const float r = 9.0f + 2.0f * uni(rng);
                for (auto* f : {&stereo, &mono})
                {
                    f->cutoffSmoother.setTarget(hz);
                    f->setResonance(r);
                }
            }
            stereo.updateCoefficients();
            mono.updateCoefficients();
            phase += float(110.0 / c.rate);
            phase -= phase >= 1.0f ? 1.0f : 0.0f;
            const float x = phase < 0.2f ? 1.0f : 0.0f;
            const StereoFrame y = stereo.processStereo({x, x});
            const float m = mono.processMono(x);
            ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right) && std::isfinite(m)) << i;
            peak = std::max({peak, std::fabs(y.left), std::fabs(y.right), std::fabs(m)});
        }
        // The resonance alone rings up to 11 times the input.
        EXPECT_LT(peak, 40.0f);
    }
}

// With the drive on and its target 0, tanh(0 v) silences all but the bare one-pole.
TEST(QMVantrelFilters, ZeroDriveSilencesEveryDrivenFilter)
{
    gam::Domain d(44100.0);
    std::vector<std::unique_ptr<QMVantrelBase>> filters;
    filters.push_back(std::make_unique<QMVantrelKorgThreeFiveFilter>());
    filters.push_back(std::make_unique<QMVantrelMoogFilter>());
    filters.push_back(std::make_unique<QMVantrelSEMFilter>());
    filters.push_back(std::make_unique<QMVantrelTBFilter>());
    filters.push_back(std::make_unique<QMVantrelizedBiquad>());
    for (auto& f : filters)
    {
        f->setDomain(d);
        f->cutoffSmoother.setTarget(2000.0f);
        f->driveSmoother.setTarget(0.0f);
        f->reset();
        float last = 1.0f;
        for (int i = 0; i < 4410; ++i)
        {
            f->updateCoefficients();
            last = f->processStereo({0.5f, -0.5f}).left;
        }
        EXPECT_EQ(last, 0.0f);
    }

    QMVantrelVAOnePole pole;
    pole.setDomain(d);
    pole.driveSmoother.setTarget(0.0f);
    pole.reset();
    float y = 0.0f;
    for (int i = 0; i < 4410; ++i)
        y = pole.processMono(0.5f);
    EXPECT_NEAR(y, 0.5f, 1e-4f);
}

// A stage's coefficients belong to its parent: a rate change of the domain
// the stages follow must not overwrite them with the stage's own idle cutoff.
TEST(QMVantrelFilters, RateChangeLeavesStagesWithTheParentsCoefficients)
{
    gam::Domain d(44100.0);
    QMVantrelKorgThreeFiveFilter korg;
    korg.setDomain(d);
    // The stages follow the master domain; move them here as well to reproduce
    // the case where parent and stages hear the same change.
    for (auto* s : {&korg.stage1, &korg.stage2, &korg.stage3, &korg.stage4})
        s->setDomain(d);
    korg.cutoffSmoother.setTarget(500.0f);
    korg.reset();
    d.spu(48000.0);

    gam::Domain fresh(48000.0);
    QMVantrelKorgThreeFiveFilter reference;
    reference.setDomain(fresh);
    reference.cutoffSmoother.setTarget(500.0f);
    reference.reset();
    EXPECT_EQ(korg.stage1.alpha, reference.stage1.alpha);
    EXPECT_EQ(korg.stage2.beta, reference.stage2.beta);
}

// Extreme settings, random automation, then silence: every output is finite,
// bounded and never denormal, and the tail dies out.
TEST(QMVantrelFilters, StressStaysFiniteAndSilenceLeavesNoDenormals)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> uni(0.0f, 1.0f);
    for (double rate : {44100.0, 48000.0, 352800.0})
    {
        gam::Domain d(rate);
        std::vector<std::unique_ptr<QMVantrelBase>> filters;
        filters.push_back(std::make_unique<QMVantrelKorgThreeFiveFilter>());
        auto hpKorg = std::make_unique<QMVantrelKorgThreeFiveFilter>();
        hpKorg->lowPassMode = false;
        filters.push_back(std::move(hpKorg));
        for (int mode = 0; mode < 6; ++mode)
        {
            auto m = std::make_unique<QMVantrelMoogFilter>();
            m->mode = mode;
            filters.push_back(std::move(m));
        }
        for (int mode = 0; mode < 5; ++mode)
        {
            auto s = std::make_unique<QMVantrelSEMFilter>();
            s->mode = mode;
            filters.push_back(std::move(s));
        }
        filters.push_back(std::make_unique<QMVantrelTBFilter>());
        filters.push_back(std::make_unique<QMVantrelizedBiquad>());
        filters.push_back(std::make_unique<QMVantrelVAOnePole>());

        for (std::size_t idx = 0; idx < filters.size(); ++idx)
            for (bool driveOn : {false, true})
            {
                auto& f = *filters[idx];
                f.setDomain(d);
                f.driveOn = driveOn;
                f.cutoffSmoother.setTarget(20000.0f);
                f.driveSmoother.setTarget(2.0f);
                f.setResonance(11.0f);
                f.reset();
                const std::string what =
                    "filter " + std::to_string(idx) + " drive " + std::to_string(driveOn);
                for (int i = 0; i < 20000; ++i)
                {
                    if (i % 64 == 0)
                    {
                        f.cutoffSmoother.setTarget(uni(rng) < 0.3f ? (uni(rng) < 0.5f ? 20.0f : 20000.0f)
                                                                   : 20.0f * std::pow(1000.0f, uni(rng)));
                        f.setResonance(1.0f + 10.0f * uni(rng));
                    }
                    f.updateCoefficients();
                    const float x = (uni(rng) * 2.0f - 1.0f) * 4.0f;
                    const StereoFrame y = f.processStereo({x, -x});
                    ASSERT_TRUE(filtertest::isClean(y.left) && filtertest::isClean(y.right))
                        << what << " at " << i;
                    ASSERT_LT(std::fabs(y.left), 1.0e4f) << what;
                }
                f.cutoffSmoother.setTarget(2000.0f);
                f.setResonance(1.0f);
                float tail = 1.0f;
                for (int i = 0; i < int(rate * 2.0); ++i)
                {
                    f.updateCoefficients();
                    const StereoFrame y = f.processStereo({0.0f, 0.0f});
                    const float m = f.processMono(0.0f);
                    ASSERT_TRUE(filtertest::isClean(y.left) && filtertest::isClean(y.right) &&
                                filtertest::isClean(m))
                        << what << " silent at " << i;
                    tail = std::fabs(y.left) + std::fabs(y.right);
                }
                EXPECT_EQ(tail, 0.0f) << what;
            }
    }
}

} // namespace
