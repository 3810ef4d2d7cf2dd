#include "dsp/filters/GlidingBandPass.h"
#include "dsp/filters/QMBiquad.h"

#include "gam/Domain.h"
#include "gam/RNGLinCon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// Crackle's standard recurrence at p = 1.9, doubled: non-negative, with a large mean and pops.
struct CrackleLike
{
    float h1 = 0.3f, h2 = 0.0f;
    float operator()()
    {
        const float v = std::fabs(h1 * 1.9f - h2 - 0.05f);
        h2 = h1;
        h1 = v;
        return 2.0f * v;
    }
};
} // namespace

// At rest the state-variable band-pass is the cookbook band-pass of unity centre gain and Q 0.707.
TEST(GlidingBandPass, AtRestMatchesTheCookbookBandPass)
{
    for (const double rate : {44100.0, 96000.0})
        for (const float hz : {30.0f, 440.0f, 5000.0f, 15000.0f})
        {
            SCOPED_TRACE(testing::Message() << hz << " Hz at " << rate);
            gam::Domain domain(rate);
            GlidingBandPass svf;
            svf.setDomain(domain);
            svf.cutoffSmoother.setValue(hz);
            svf.reset();
            QMBiquad biquad(hz, 0.707, gam::FilterType(2));
            biquad.domain(domain);
            CrackleLike input;
            float worst = 0.0f;
            for (int n = 0; n < 4800; ++n)
            {
                const float x = input();
                worst = std::max(worst, std::fabs(svf.processMono(x) - biquad.processMono(x)));
            }
            EXPECT_LT(worst, 2.0e-3f);
        }
}

// Centres jumping across the whole band over an offset-heavy input, mono and stereo in turn: the output
// stays at the input's level (a direct-form biquad rang out at thousands of times it).
TEST(GlidingBandPass, JumpingCentresKeepTheOutputAtTheInputsLevel)
{
    for (const double rate : {44100.0, 96000.0, 192000.0})
    {
        SCOPED_TRACE(rate);
        gam::Domain domain(rate);
        GlidingBandPass filter;
        filter.setDomain(domain);
        gam::RNGLinCon random(99u);
        CrackleLike input;
        bool stereo = false;
        float peak = 0.0f;
        for (int n = 0; n < int(rate * 20.0); ++n)
        {
            if (n % 100 == 0)
            {
                if (random.uniform() < 0.3f)
                    filter.cutoffSmoother.setValue(random.uniform() < 0.5f ? 0.25f : 80000.0f);
                stereo = random.uniform() < 0.5f;
            }
            const float x = input();
            const float y = stereo ? std::max(std::fabs(filter.processStereo({x, x}).left),
                                              std::fabs(filter.processStereo({x, x}).right))
                                   : std::fabs(filter.processMono(x));
            ASSERT_TRUE(std::isfinite(y)) << n;
            peak = std::max(peak, y);
        }
        // The input stays below 4.
        EXPECT_LT(peak, 8.0f);
    }
}
