/*
 * Checks two all-pass sections in series, with gain 0.71 and delays of 4097 and 4487 samples at
 * 44.1 kHz, through their impulse response. One group of tests keeps the feedback and looks at
 * echo gains, flat magnitude and decay; the other sets it to zero, which leaves a few separate
 * taps that are easy to predict. The master rate is set before a pair is built, and a pair keeps
 * its state between calls.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/reverbs/DiffuserCombPair.h"
#include "lib/gam/GamTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// Expects a pair that is still silent, as anything left in its delays would be mixed into the
// result.
std::vector<float> impulseResponse(DiffuserCombPair& pair, int length)
{
    std::vector<float> out;
    for (int n = 0; n < length; ++n)
        out.push_back(pair.process(n == 0 ? 1.0f : 0.0f));
    return out;
}

TEST(DiffuserCombPair, ImpulseResponseOfTheAllPassPair)
{
    ScopedMasterRate master(44100.0);
    DiffuserCombPair pair;
    const std::vector<float> h = impulseResponse(pair, 20000);
    // -0.71 x -0.71 at once; the echoes come at 4097, 4487 and their sums.
    EXPECT_NEAR(h[0], 0.5041f, 1e-6f);
    // -1 means no echo yet and keeps the search going; the first nonzero sample ends it.
    int firstEcho = -1;
    for (int n = 1; n < 20000 && firstEcho < 0; ++n)
        if (h[size_t(n)] != 0.0f)
            firstEcho = n;
    EXPECT_EQ(firstEcho, 4097);
    // Section gain at its first echo: 1 - g^2, times the other section's -g.
    // The delays are whole samples at 44.1 kHz to within 3e-4 of a sample.
    EXPECT_NEAR(h[4097], (1.0f - 0.5041f) * -0.71f, 5e-4f);
    EXPECT_NEAR(h[4487], (1.0f - 0.5041f) * -0.71f, 5e-4f);
    // Both sections pass their first echo here: 0.4959 x 0.4959 = 0.2459.
    EXPECT_NEAR(h[4097 + 4487], (1.0f - 0.5041f) * (1.0f - 0.5041f), 5e-4f);
    for (int n = 1; n < 4097; ++n)
        ASSERT_EQ(h[size_t(n)], 0.0f) << n;
}

TEST(DiffuserCombPair, MagnitudeIsFlatAndEnergyDecays)
{
    ScopedMasterRate master(44100.0);
    DiffuserCombPair pair;
    auto process = [&](float x)
    {
        return pair.process(x);
    };
    for (double f : {100.0, 997.0, 5000.0})
        EXPECT_NEAR(std::abs(gamtest::response(process, f, 44100.0, 400000, 200)), 1.0, 2e-3) << f;

    // The first pair still rings from the sines, so the decay needs a new one. Some 88 trips round
    // the longer delay separate the two measured seconds, each scaled by 0.71.
    DiffuserCombPair fresh;
    const std::vector<float> h = impulseResponse(fresh, 441000);
    double early = 0.0, late = 0.0;
    for (int n = 0; n < 44100; ++n)
        early += double(h[size_t(n)]) * h[size_t(n)];
    for (int n = 396900; n < 441000; ++n)
        late += double(h[size_t(n)]) * h[size_t(n)];
    EXPECT_LT(late, early * 1e-6);
}

TEST(DiffuserCombPair, WithoutFeedbackEachSectionIsATwoPathEcho)
{
    ScopedMasterRate master(44100.0);
    DiffuserCombPair pair;
    pair.first.fbk(0.0f);
    pair.second.fbk(0.0f);
    const std::vector<float> h = impulseResponse(pair, 10000);
    // y = d - 0.71 x per section, so 0.5041, -0.71, -0.71 and 1.
    struct Tap
    {
        int at;
        float value;
    };
    const Tap taps[] = {{0, 0.5041f}, {4097, -0.71f}, {4487, -0.71f}, {4097 + 4487, 1.0f}};
    double sum = 0.0;
    for (const Tap& t : taps)
    {
        EXPECT_NEAR(h[size_t(t.at)], t.value, 5e-4f) << t.at;
        sum += std::fabs(h[size_t(t.at)]);
    }
    // Summing the whole response exposes a stray echo at an unlisted position; the tolerance
    // leaves room for the slight spill into neighbouring samples.
    double all = 0.0;
    for (float v : h)
        all += std::fabs(v);
    EXPECT_NEAR(all, sum, 2e-3);
}

TEST(DiffuserCombPair, DelaysFollowTheRate)
{
    ScopedMasterRate master(48000.0);
    DiffuserCombPair pair;
    pair.first.fbk(0.0f);
    pair.second.fbk(0.0f);
    const std::vector<float> h = impulseResponse(pair, 6000);
    // 0.0929025 s at 48 kHz is 4459.32 samples: the echo straddles 4459 and 4460.
    EXPECT_NEAR(h[4459] + h[4460], -0.71f, 1e-5f);
    // The fraction .32 puts about 0.68 of the echo on 4459 and 0.32 on 4460, while their sum stays
    // -0.71.
    EXPECT_GT(std::fabs(h[4459]), std::fabs(h[4460]));
}

} // namespace
