#include "plugin/dsp/DspTestSupport.h"
#include "dsp/shapers/QMChebyshev.h"
#include "dsp/shapers/QMOverdrive.h"
#include "dsp/shapers/QMSamplingRate.h"
#include "dsp/shapers/QMWaveshaperCurve.h"
#include "dsp/shapers/QMWavesetDistortion.h"
#include "dsp/shapers/QMWavesetProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

namespace
{

// A sine whose rising zero crossings fall exactly on multiples of period.
float risingSine(int n, int period)
{
    return float(std::sin(2.0 * M_PI * (n + 0.5) / period));
}

TEST(QMWavesetDistortion, ChoosesWavesetsByGroupPositionAndChance)
{
    struct Case
    {
        int setsPerGroup;
        float sizeFraction, probability;
        bool (*expected)(int waveset); // null: a share near one half of the eligible ones
    };
    const Case cases[] = {
        {4, 0.5f, 0.0f,
         [](int k)
         {
             return k % 4 < 2;
         }},
        {4, 0.5f, 1.0f,
         [](int)
         {
             return false;
         }},
        {100, 1.0f, 0.0f,
         [](int)
         {
             return true;
         }},
        {3, 1.0f, 0.0f,
         [](int)
         {
             return true;
         }},
        {5, 0.2f, 0.0f,
         [](int k)
         {
             return k % 5 == 0;
         }},
        {0, 1.0f, 0.0f,
         [](int)
         {
             return false;
         }},
        {4, 1.0f, 0.5f, nullptr},
    };
    constexpr int period = 20;
    constexpr int wavesets = 400;
    for (const Case& c : cases)
    {
        QMWavesetDistortion w;
        w.seed(1234);
        w.setsPerGroup = c.setsPerGroup;
        w.sizeFraction = c.sizeFraction;
        w.probability = c.probability;
        w.gain = 0.0f;
        int chosen = 0;
        for (int n = 0; n < period * (wavesets + 1); ++n)
        {
            const float x = risingSine(n, period);
            const float y = w.processSample(x);
            const int k = n / period; // waveset k starts at the k-th rising crossing
            const bool silenced = y == 0.0f;
            if (k == 0)
                ASSERT_FALSE(silenced);
            else if (c.expected)
                ASSERT_EQ(silenced, c.expected(k)) << "waveset " << k << " of " << c.setsPerGroup;
            else if (n % period == 0)
                chosen += silenced;
        }
        if (!c.expected)
        {
            EXPECT_GT(chosen, wavesets * 35 / 100);
            EXPECT_LT(chosen, wavesets * 65 / 100);
        }
    }
}

TEST(QMWavesetDistortion, SmoothFadesIntoTheGainOverTenMilliseconds)
{
    gam::Domain d(48000.0);
    QMWavesetDistortion w;
    w.setDomain(d);
    w.smooth = true;
    w.reset();
    w.setsPerGroup = 2;
    w.sizeFraction = 0.5f; // only the second waveset of each pair
    w.gain = 0.0f;
    constexpr int period = 2000;
    std::vector<float> out;
    for (int n = 0; n < 3 * period; ++n)
        out.push_back(w.processSample(risingSine(n, period)));
    // Waveset 1 passes; waveset 2 (from sample 4000) fades to the gain in 480 samples.
    EXPECT_FLOAT_EQ(out[period + 100], risingSine(period + 100, period));
    EXPECT_NEAR(out[2 * period + 240], 0.5f * risingSine(2 * period + 240, period), 1e-4f);
    EXPECT_EQ(out[2 * period + 480], 0.0f);
    w.clear();
    EXPECT_EQ(w.waveCount, 0);
    EXPECT_FALSE(w.selected);
}

TEST(QMWavesetProcessor, GainStepsOncePerSetGainCall)
{
    gam::Domain d(44100.0);
    QMWavesetProcessor p;
    p.setDomain(d);
    p.setGain(1.0f);
    const float c = std::exp(std::log(0.01f) / 441.0f);
    EXPECT_NEAR(p.left.gain, 1.0f - c, 1e-6f);
    EXPECT_EQ(p.right.gain, p.left.gain);
    for (int i = 1; i < 441; ++i)
        p.setGain(1.0f);
    EXPECT_NEAR(p.left.gain, 0.99f, 1e-4f);
}

// Amplitude of harmonic h of a 1 kHz tone at 48 kHz over whole periods.
double harmonicAmplitude(const std::vector<float>& y, int h)
{
    std::complex<double> sum;
    for (std::size_t n = 0; n < y.size(); ++n)
        sum += double(y[n]) * std::polar(1.0, -2.0 * M_PI * h * double(n) / 48.0);
    return 2.0 * std::abs(sum) / double(y.size());
}

TEST(QMChebyshev, EachWeightSetsItsHarmonic)
{
    using Weights = std::array<float, 8>;
    struct Case
    {
        Weights weights;
        Weights amplitudes; // of harmonics 1..8 for a full-scale cosine
    };
    const Case cases[] = {
        {{1, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}},
        {{0, 1, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}},
        {{0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 1}},
        {{0.5f, 0, 0.5f, 0, 0, 0, 0, 0}, {0.5f, 0, 0.5f, 0, 0, 0, 0, 0}},
        {{1, 1, 1, 0, 0, 0, 0, 0}, {1 / 3.0f, 1 / 3.0f, 1 / 3.0f, 0, 0, 0, 0, 0}}, // normalised by the sum 3
        {{0.2f, 0.3f, 0, 0, 0, 0, 0, 0}, {0.2f, 0.3f, 0, 0, 0, 0, 0, 0}},          // a sum below 1 is not
    };
    for (const Case& c : cases)
        for (bool stereo : {false, true})
        {
            gam::Domain d(48000.0);
            QMChebyshev cheb;
            cheb.setDomain(d);
            for (int i = 0; i < 8; ++i)
                cheb.setHarmonicGain(i, c.weights[size_t(i)]);
            cheb.reset();
            std::vector<float> y;
            for (int n = 0; n < 48000; ++n)
            {
                const float x = float(std::cos(2.0 * M_PI * n / 48.0));
                const float out = stereo ? cheb.processStereo({x, x}).right : cheb.processMono(x);
                if (n >= 48000 - 4800)
                    y.push_back(out);
            }
            for (int h = 1; h <= 8; ++h)
                EXPECT_NEAR(harmonicAmplitude(y, h), c.amplitudes[size_t(h - 1)], 2e-3)
                    << "harmonic " << h << (stereo ? " stereo" : " mono");
        }
}

TEST(QMOverdrive, ThreeRegionsAroundTheThreshold)
{
    const auto P = QMWaveshaperCurve::shapeParabolic;
    // The bend for a core threshold th: the parabola lifted to meet 2t at the threshold t, and above 2t
    // the level carried on from the bend's end; both at most full scale.
    const auto lifted = [](float a, double th)
    {
        const double t = 0.9999 * th + 0.0001;
        return float((3.0 - (2.0 - 3.0 * a) * (2.0 - 3.0 * a)) / 3.0 +
                     3.0 * (t - 1.0 / 3.0) * (t - 1.0 / 3.0));
    };
    const auto bend = [&](float a, double th)
    {
        return std::min(lifted(a, th), 1.0f);
    };
    const auto above = [&](float a, double th)
    {
        const double t2 = 2.0 * (0.9999 * th + 0.0001);
        return std::min(lifted(float(t2), th) + a - float(t2), 1.0f);
    };
    struct Case
    {
        float threshold, inGain, outGain, x, expected;
    };
    const Case cases[] = {
        {0.5f, 1.0f, 1.0f, 0.2f, P(2.0f * P(0.2f))},     // 0.2 -> 0.19, below t: doubled
        {0.5f, 1.0f, 1.0f, 0.6f, P(bend(P(0.6f), 0.5))}, // 0.6 -> 0.51, between t and 2t
        {0.5f, 1.0f, 1.0f, -0.6f, -P(bend(P(0.6f), 0.5))},
        {0.5f, 1.0f, 1.0f, 1.5f, P(bend(P(1.5f), 0.5))},
        {0.33f, 1.0f, 1.0f, 0.5f, P(bend(P(0.5f), 0.33))},  // the default threshold: barely lifted
        {0.2f, 1.0f, 1.0f, 0.6f, P(above(P(0.6f), 0.2))},   // above 2t: on from the bend's end
        {0.2f, 1.0f, 1.0f, -1.0f, -P(1.0f)},                // and no further than full scale
        {0.0f, 1.0f, 1.0f, 0.05f, P(above(P(0.05f), 0.0))}, // a zero threshold still leaves 1e-4
        {0.5f, 2.0f, 0.5f, 0.1f, 0.5f * P(2.0f * P(0.2f))}, // the gains around the curve
        {1.0f, 1.0f, 1.0f, 3.0f, P(1.0f)},                  // clipped input: the curve tops out at full scale
        {1.0f, 1.0f, 1.0f, 0.6f, P(1.0f)},                  // however high the threshold
    };
    for (const Case& c : cases)
    {
        QMOverdrive od;
        od.threshold.jumpTo(c.threshold);
        od.inputGain.jumpTo(c.inGain);
        od.outputGain.jumpTo(c.outGain);
        EXPECT_NEAR(od.processMono(c.x), c.expected, 1e-6f) << c.threshold << " " << c.x;
        const StereoFrame out = od.processStereo({c.x, -c.x});
        EXPECT_NEAR(out.left, c.expected, 1e-6f);
        EXPECT_NEAR(out.right, -c.expected, 1e-6f);
    }
}

// Across its whole input range the curve has no step at any threshold or drive: between neighbouring
// inputs the output moves no more than the curve's steepest slope (4 times the drive) allows.
TEST(QMOverdrive, CurveIsContinuousAtEveryThresholdAndDrive)
{
    const float step = 1.0e-4f;
    for (const float threshold :
         {0.0f, 0.05f, 0.1f, 0.2f, 0.25f, 0.33f, 1.0f / 3.0f, 0.4f, 0.45f, 0.5f, 0.7f, 1.0f})
        for (const float drive : {0.25f, 1.0f, 2.5f, 4.0f, 16.0f})
        {
            QMOverdrive od;
            od.threshold.jumpTo(threshold);
            od.inputGain.jumpTo(drive);
            float previous = od.processMono(-2.0f);
            float steepest = 0.0f, at = 0.0f;
            for (int n = 1; n <= 40000; ++n)
            {
                const float x = -2.0f + float(n) * step;
                const float y = od.processMono(x);
                if (std::fabs(y - previous) > steepest)
                {
                    steepest = std::fabs(y - previous);
                    at = x;
                }
                previous = y;
            }
            EXPECT_LE(steepest, 4.0f * drive * step * 1.01f + 1e-6f)
                << "threshold " << threshold << ", drive " << drive << ": a step at input " << at;
        }
}

TEST(QMOverdrive, ThresholdStepsTwicePerStereoFrame)
{
    gam::Domain d(44100.0);
    QMOverdrive stereo, mono;
    for (QMOverdrive* od : {&stereo, &mono})
    {
        od->setDomain(d);
        od->threshold.setTarget(1.0f);
    }
    for (int n = 0; n < 100; ++n)
    {
        stereo.processStereo({0.1f, 0.1f});
        mono.processMono(0.1f);
        mono.processMono(0.1f);
    }
    EXPECT_EQ(stereo.threshold.current, mono.threshold.current);
    EXPECT_GT(stereo.threshold.current, 0.0f);
}

TEST(QMSamplingRate, HoldsEachTakenSampleForOneOverTheIncrement)
{
    for (int hold : {1, 2, 4, 8})
    {
        QMSamplingRate sr, mono;
        sr.rateSmoother.jumpTo(1.0f / float(hold));
        mono.rateSmoother.jumpTo(1.0f / float(hold));
        for (int n = 0; n < 64; ++n)
        {
            const float x = float(n + 1);
            const StereoFrame out = sr.processStereo({x, -x});
            // Taken when the phase reaches 1: on samples hold - 1, 2 hold - 1, ...
            const int taken = (n + 1) / hold * hold - 1;
            ASSERT_EQ(out.left, taken < 0 ? 0.0f : float(taken + 1)) << hold << " at " << n;
            ASSERT_EQ(out.right, -out.left);
            ASSERT_EQ(mono.processMono(x), out.left);
        }
    }
}

} // namespace
