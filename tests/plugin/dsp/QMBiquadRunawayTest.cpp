#include "dsp/QMBiquad.h"

#include "gam/Domain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// A recursion that has run away (single-precision poles can land outside the unit circle far below the
// rate) restarts from silence instead of carrying infinity or NaN on; a working state is left alone.
TEST(QMBiquad, ARunawayStateRestartsFromSilence)
{
    gam::Domain domain(192000.0);
    QMBiquad biquad(1000.0, 4.0, gam::FilterType(2));
    biquad.domain(domain);
    biquad.freq(1000.0);

    for (const float bad : {1.0e30f, -1.0e30f, std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()})
    {
        biquad.w1L = biquad.w1R = bad;
        const auto stereo = biquad.processStereo({0.5f, 0.5f});
        EXPECT_EQ(stereo.left, 0.0f);
        EXPECT_EQ(stereo.right, 0.0f);
        EXPECT_EQ(biquad.w1L, 0.0f);
        EXPECT_EQ(biquad.w2R, 0.0f);

        biquad.w1 = bad;
        EXPECT_EQ(biquad.processMono(0.5f), 0.0f);
        EXPECT_EQ(biquad.w1, 0.0f);
    }

    biquad.w1L = biquad.w1R = 3.0f;
    const auto working = biquad.processStereo({0.5f, 0.5f});
    EXPECT_NE(working.left, 0.0f);
    EXPECT_NE(biquad.w2L, 0.0f) << "an ordinary state carries on";
}
