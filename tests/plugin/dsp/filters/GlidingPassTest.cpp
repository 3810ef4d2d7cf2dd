#include "dsp/filters/GlidingPass.h"
#include "dsp/filters/QMBiquad.h"

#include "gam/Domain.h"
#include "gam/RNGLinCon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// At rest the state-variable low- and high-pass are the cookbook ones of Q 0.707.
TEST(GlidingPass, AtRestMatchesTheCookbookLowAndHighPass)
{
    for (const bool high : {false, true})
        for (const double rate : {44100.0, 96000.0})
            for (const float hz : {20.0f, 440.0f, 5000.0f, 20000.0f})
            {
                SCOPED_TRACE(testing::Message() << (high ? "high" : "low") << " " << hz << " Hz at " << rate);
                gam::Domain domain(rate);
                GlidingPass svf(high);
                svf.setDomain(domain);
                svf.cutoffSmoother.setValue(hz);
                svf.reset();
                QMBiquad biquad(hz, 0.707, gam::FilterType(high ? 1 : 0));
                biquad.domain(domain);
                gam::RNGLinCon random(7u);
                float worst = 0.0f;
                for (int n = 0; n < 4800; ++n)
                {
                    const float x = 0.3f + 0.7f * random.uniformS();
                    worst = std::max(worst, std::fabs(svf.processMono(x) - biquad.processMono(x)));
                }
                EXPECT_LT(worst, 1.0e-3f);
            }
}

// Cutoffs jumping across the whole band, in glides and in leaps, over noise within -1..1, mono and stereo in
// turn, the enable switched on and off: both kinds stay at the input's level.
TEST(GlidingPass, JumpingCutoffsKeepTheOutputAtTheInputsLevel)
{
    for (const bool high : {false, true})
        for (const double rate : {44100.0, 96000.0})
        {
            SCOPED_TRACE(testing::Message() << (high ? "high" : "low") << " at " << rate);
            gam::Domain domain(rate);
            GlidingPass filter(high);
            filter.setDomain(domain);
            gam::RNGLinCon random(99u);
            bool stereo = false;
            float held = 0.0f;
            float peak = 0.0f;
            for (int n = 0; n < int(rate * 20.0); ++n)
            {
                if (n % 64 == 0)
                {
                    filter.cutoffSmoother.setValue(random.uniform() < 0.5f ? 20.0f : 20000.0f);
                    if (random.uniform() < 0.3f)
                        filter.reset();
                    filter.enableFader.switchTo(random.uniform() < 0.8f ? 1.0f : 0.0f);
                    stereo = random.uniform() < 0.5f;
                }
                // Held for a few samples, as the reduced rate does.
                if (n % 3 == 0)
                    held = random.uniformS();
                const float y = stereo ? std::max(std::fabs(filter.processStereo({held, -held}).left),
                                                  std::fabs(filter.processStereo({held, -held}).right))
                                       : std::fabs(filter.processMono(held));
                ASSERT_TRUE(std::isfinite(y)) << n;
                peak = std::max(peak, y);
            }
            EXPECT_LT(peak, 4.0f);
        }
}
