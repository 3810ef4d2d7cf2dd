#include "gam/CSine.h"
#include "gam/DSF.h"
#include "gam/DWO.h"
#include "gam/FastTrig.h"
#include "gam/Saw.h"
#include "gam/Sine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace
{

// Amplitude of the component at f Hz in a generated block.
double amplitudeAt(const std::vector<float>& y, double f, double rate)
{
    const double w = 2.0 * M_PI * f / rate;
    std::complex<double> acc = 0.0;
    for (std::size_t n = 0; n < y.size(); ++n)
        acc += double(y[n]) * std::exp(std::complex<double>(0.0, -w * double(n)));
    return 2.0 * std::abs(acc) / double(y.size());
}

TEST(GamOscillator, PolynomialSinesAndCosines)
{
    double e7 = 0, e8 = 0, e9 = 0;
    for (int i = -10000; i <= 10000; ++i)
    {
        const double x = M_PI * i / 10000.0;
        e7 = std::max(e7, std::abs(double(gam::sinT7(float(x))) - std::sin(x)));
        e8 = std::max(e8, std::abs(double(gam::cosT8(float(x))) - std::cos(x)));
        e9 = std::max(e9, std::abs(double(gam::sinPi9(float(i / 10000.0))) - std::sin(x)));
    }
    EXPECT_LT(e7, 3e-5);
    EXPECT_LT(e8, 3e-5);
    EXPECT_LT(e9, 7e-6);
    EXPECT_EQ(gam::sinPi9(1.0f), 0.0f);
    EXPECT_EQ(gam::sinPi9(0.0f), 0.0f);
    EXPECT_NEAR(gam::wrapPi(3.0f * gam::kPi), -gam::kPi, 1e-5);
    EXPECT_NEAR(gam::wrapPi(-7.0f), -7.0f + 2.0f * gam::kPi, 1e-5);
}

TEST(GamOscillator, SineDwoAndComplexSine)
{
    for (double rate : {44100.0, 48000.0})
    {
        SCOPED_TRACE(rate);
        gam::Domain d(rate);

        gam::Sine<> s(440.0f);
        s.domain(d);
        EXPECT_FLOAT_EQ(s.phaseInc(), float(440.0 * 2.0 / rate));
        double err = 0;
        for (int n = 0; n < 4000; ++n)
            err = std::max(err, std::abs(double(s()) - std::sin(2.0 * M_PI * 440.0 * n / rate)));
        EXPECT_LT(err, 2e-4); // single-precision phase drift over 4000 steps included

        // Triangle: +1 at phase 0, -1 at half a cycle, linear in between.
        gam::DWO<> t(rate / 100.0, 0.0); // 100 samples a cycle
        t.domain(d);
        std::vector<float> tri(200);
        for (auto& v : tri)
            v = t.tri();
        EXPECT_NEAR(tri[0], 1.0f, 0.03f);
        EXPECT_NEAR(tri[50], -1.0f, 0.03f);
        EXPECT_NEAR(tri[25], 0.0f, 0.03f);
        EXPECT_NEAR(tri[100], tri[0], 1e-4f);
        gam::DWO<> back(-rate / 100.0, 0.5);
        back.domain(d);
        EXPECT_NEAR(back.tri(), -1.0f, 0.03f); // same wave when running backwards
        gam::DWO<> slow(0.0f);
        slow.domain(d);
        for (int n = 0; n < 100; ++n)
            ASSERT_TRUE(std::isfinite(slow.tri()));
        EXPECT_FLOAT_EQ(slow.diffScale(), -25000.0f); // at most 1 / 1e-5 cycles

        // Complex sine: the phasor turns by 2 pi f / rate each call.
        gam::CSine<> c(1000.0f, 0.5f);
        c.domain(d);
        std::complex<float> z;
        for (int n = 0; n <= 10; ++n)
            z = c();
        const double w = 2.0 * M_PI * 1000.0 / rate * 10.0;
        EXPECT_NEAR(z.real(), 0.5 * std::cos(w), 1e-5);
        EXPECT_NEAR(z.imag(), 0.5 * std::sin(w), 1e-5);
        c.amp(0.25f); // rescaled, angle kept
        EXPECT_NEAR(std::abs(c.val), 0.25f, 1e-5);
        EXPECT_NEAR(std::arg(c.val), std::arg(z * c.mul), 1e-4);
        c.amp(0.0f);
        c.amp(2.0f); // from (2, 0) when the stored amplitude was 0
        EXPECT_EQ(c.val, std::complex<float>(2.0f, 0.0f));
    }
}

TEST(GamOscillator, BandLimitedSawAndSummationFormula)
{
    for (double rate : {44100.0, 48000.0})
    {
        SCOPED_TRACE(rate);
        gam::Domain d(rate);

        gam::Saw<> saw(440.0f);
        saw.domain(d);
        saw.harmonicsMax();
        EXPECT_EQ(saw.harmonics(), std::floor(rate * 0.5 / 440.0));
        std::vector<float> y(static_cast<std::size_t>(rate));
        for (auto& v : y)
            v = saw();
        const auto [lo, hi] = std::minmax_element(y.begin() + y.size() / 2, y.end());
        EXPECT_GT(*hi, 0.95f);
        EXPECT_LT(*hi, 1.35f);
        EXPECT_LT(*lo, -0.95f);
        EXPECT_GT(*lo, -1.35f);
        // Harmonic k of an ideal saw has amplitude 2 / (pi k).
        std::vector<float> tail(y.end() - 22000, y.end());
        for (int k : {1, 2, 5})
            EXPECT_NEAR(amplitudeAt(tail, 440.0 * k, rate), 2.0 / (M_PI * k), 0.03) << k;
        // Where the first harmonic past Nyquist would alias to: nothing.
        EXPECT_LT(amplitudeAt(tail, rate - 440.0 * (saw.harmonics() + 1), rate), 0.003);
        saw.harmonics(0.5f); // no harmonic fits: the integrator decays to silence
        for (int n = 0; n < 20000; ++n)
            saw();
        EXPECT_LT(std::abs(saw()), 1e-6f);

        // DSF: partial k at f (1 + k r) with level a^k, the sum scaled to peak at most 1.
        gam::DSF<> dsf(441.0f, 1.0f, 0.5f, 8.0f);
        dsf.domain(d);
        std::vector<float> z(static_cast<std::size_t>(rate / 441.0) * 100);
        for (auto& v : z)
            v = dsf();
        const double g = (1.0 - 0.5) / (1.0 - std::pow(0.5, 8));
        for (int k : {0, 1, 2, 7})
            EXPECT_NEAR(amplitudeAt(z, 441.0 * (1 + k), rate), g * std::pow(0.5, k), 2e-3) << k;
        EXPECT_LT(amplitudeAt(z, 441.0 * 9, rate), 1e-3);
        EXPECT_LE(
            *std::max_element(z.begin(), z.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }),
            1.0f);
        gam::DSF<> pure(441.0f, 2.0f, 0.0f, 8.0f);
        pure.domain(d);
        for (auto& v : z)
            v = pure();
        EXPECT_NEAR(amplitudeAt(z, 441.0, rate), 1.0, 1e-3);
    }
}

} // namespace
