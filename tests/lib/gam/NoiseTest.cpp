/*
 * Checks the random generators step by step from fixed seeds, then the noise sources built on them
 * by range, mean and spectrum. Generators made without a seed draw one from a shared sequence, so
 * that test restarts the sequence first and relies on construction order. The spectral checks
 * compare the power of neighbouring octaves, measured with an FFT over many blocks.
 */
#include "gam/FFT.h"
#include "gam/NoisePink.h"
#include "gam/NoiseWhite.h"
#include "gam/RNGLinCon.h"
#include "gam/RNGMulCon.h"
#include "gam/Rand15.h"
#include "gam/SeedSequence.h"
#include "gam/Upsample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace
{

TEST(GamNoise, GeneratorSequencesFromFixedSeeds)
{
    gam::RNGMulCon mul(12345u);
    // The output is the new state itself, and the unsigned products wrap modulo 2^32 just as the
    // generator does.
    EXPECT_EQ(mul(), 12345u * 2891336453u);
    EXPECT_EQ(mul(), 12345u * 2891336453u * 2891336453u);
    gam::RNGLinCon lin(1u);
    EXPECT_EQ(lin(), 1664525u + 1013904223u);
    EXPECT_EQ(lin(), (1664525u + 1013904223u) * 1664525u + 1013904223u);

    // Uniform draws read the top 23 bits after the step.
    struct Draw
    {
        std::uint32_t state;
        float unit, bipolar;
    };
    // The lowest, middle and highest states pin the ranges: all 23 bits set give 8388607 /
    // 8388608, so neither draw reaches 1.
    for (const auto& d : {Draw{0x00000000u, 0.0f, -1.0f}, Draw{0x80000000u, 0.5f, 0.0f},
                          Draw{0xFFFFFFFFu, 1.0f - 1.0f / 8388608.0f, 1.0f - 2.0f / 8388608.0f}})
    {
        gam::RNGLinCon l(0u);
        l.seed((d.state - 1013904223u) * 4276115653u); // the inverse step lands on d.state
        ASSERT_EQ(l.state() * 1664525u + 1013904223u, d.state);
        EXPECT_EQ(l.uniform(), d.unit);
        // The first draw moved the state on, so the seed is set again for the second to read the
        // same value.
        l.seed((d.state - 1013904223u) * 4276115653u);
        EXPECT_EQ(l.uniformS(), d.bipolar);
    }

    // The 15-bit generator stays inside 0..32767 and repeats from the same seed.
    gam::Rand15 a(7u), b(7u);
    int lo = 32767, hi = 0;
    for (int i = 0; i < 100000; ++i)
    {
        const int v = a();
        ASSERT_EQ(v, b());
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, gam::Rand15::max);
    gam::Rand15 c(1u);
    // 1103515245 + 12345 shifted right by 16 gives 16838, which already fits in 15 bits.
    EXPECT_EQ(c(), int(((1u * 1103515245u + 12345u) >> 16) & 32767u));
}

TEST(GamNoise, SeedSequenceContinuesFromItsStart)
{
    gam::SeedSequence::restart(100u);
    EXPECT_EQ(gam::SeedSequence::next(), 100u);
    EXPECT_EQ(gam::SeedSequence::next(), 100u * 1664525u + 1013904223u);
    gam::SeedSequence::restart(5u);
    gam::RNGMulCon m; // takes the next seed
    EXPECT_EQ(m.state(), 5u);
    gam::RNGLinCon l;
    EXPECT_EQ(l.state(), 5u * 1664525u + 1013904223u);
}

// Power in [lo, hi) Hz, averaged over 64 blocks of 4096.
template <class G> double bandPower(G& gen, double rate, double lo, double hi)
{
    gam::FFT fft(4096);
    std::vector<std::complex<float>> x(4096);
    double p = 0.0;
    for (int block = 0; block < 64; ++block)
    {
        for (auto& v : x)
            v = {gen(), 0.0f};
        fft.forward(x.data());
        // Leaving out the upper bin keeps adjoining bands apart: at 44100, 200 to 400 Hz takes
        // bins 18 to 36 and 400 to 800 Hz takes 37 to 73.
        for (int k = int(lo * 4096 / rate); k < int(hi * 4096 / rate); ++k)
            p += std::norm(x[std::size_t(k)]);
    }
    return p;
}

TEST(GamNoise, WhitePinkAndUpsampledNoise)
{
    gam::NoiseWhite<> white(99u);
    gam::NoisePink<> pink(99u);
    float wlo = 1, whi = -1, plo = 1, phi = -1;
    double wsum = 0, psum = 0;
    for (int i = 0; i < 200000; ++i)
    {
        const float w = white(), p = pink();
        wlo = std::min(wlo, w), whi = std::max(whi, w), plo = std::min(plo, p), phi = std::max(phi, p);
        wsum += w, psum += p;
    }
    EXPECT_GE(wlo, -1.0f);
    EXPECT_LT(whi, 1.0f);
    EXPECT_GE(plo, -1.0f);
    EXPECT_LT(phi, 1.0f);
    EXPECT_NEAR(wsum / 200000, 0.0, 0.01);
    EXPECT_NEAR(psum / 200000, 0.0, 0.02);

    // Equal power per octave for pink, doubling power per octave for white.
    const double rate = 44100.0;
    const double w1 = bandPower(white, rate, 200, 400), w2 = bandPower(white, rate, 400, 800);
    const double p1 = bandPower(pink, rate, 200, 400), p2 = bandPower(pink, rate, 400, 800);
    EXPECT_NEAR(w2 / w1, 2.0, 0.3);
    EXPECT_NEAR(p2 / p1, 1.0, 0.25);

    // Drift: 8 Hz at 44.1 kHz draws every 5512.5 samples and glides between draws.
    gam::Domain d(rate);
    gam::Upsample<> drift(8.0f, 3u);
    drift.domain(d);
    // A full cycle is 2^32 phase steps, so 8 Hz advances by about 779132 a sample.
    EXPECT_EQ(drift.incI(), gam::round32(8.0 * 4294967296.0 / rate));
    std::vector<float> v(22050);
    for (auto& x : v)
        x = drift();
    EXPECT_NEAR(v[0], 0.0f, 1e-3f); // starts at 0
    float maxStep = 0;
    for (std::size_t i = 1; i < v.size(); ++i)
        maxStep = std::max(maxStep, std::abs(v[i] - v[i - 1]));
    // Two draws lie at most 2 apart and a glide lasts about 5512 samples, which limits the step to
    // about 0.00036.
    EXPECT_LT(maxStep, 2.0f / 5512.0f + 1e-6f);
    // White noise from the same seed yields the values the drift glides towards, so they can be
    // compared at samples 5511 and 11023, just before the wraps at 5512.5 and 11025.
    gam::NoiseWhite<> same(3u);
    const float first = same(), second = same();
    EXPECT_NEAR(v[5511], first, 1e-3f); // glides from 0 to the first draw until the first wrap
    EXPECT_NEAR(v[11023], second, 1e-3f);
}

} // namespace
