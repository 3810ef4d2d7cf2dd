#include "dsp/filters/QMBiquad.h"

#include "gam/Domain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

// A recursion that has run away (the last line of defence: nothing in range gets there) restarts from
// silence instead of carrying infinity or NaN on; a working state is left alone.
TEST(QMBiquad, ARunawayStateRestartsFromSilence)
{
    gam::Domain domain(192000.0);
    QMBiquad biquad(1000.0, 4.0, gam::FilterType(2));
    biquad.domain(domain);
    biquad.freq(1000.0);

    for (const float bad :
         {1.0e30f, -1.0e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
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

namespace
{
// A crackle-like input: never negative, so it carries a large DC part into the recursion.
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

// The same recursion in double precision throughout, at the coefficients the biquad holds.
struct DoubleReference
{
    double w1 = 0.0, w2 = 0.0;
    double operator()(const QMBiquad& b, float x)
    {
        const double w = double(x) - b.a1() * w1 - b.a2() * w2;
        const double y = b.b0() * w + b.b1() * w1 + b.b2() * w2;
        w2 = w1;
        w1 = w;
        return y;
    }
};
} // namespace

// Band-passes far below the rate (a sub-audio note's filter at a high oversampled rate): single precision
// cannot hold such a recursion (it ran away, or rounding swamped it), so both paths follow a
// double-precision one; at an ordinary ratio stereo keeps its single-precision recursion.
TEST(QMBiquad, FarBelowTheRateBothPathsFollowADoublePrecisionRecursion)
{
    struct Case
    {
        double rate, hz;
    };
    for (const Case c : {Case{44100.0, 0.5}, Case{384000.0, 2.0}, Case{384000.0, 5.9}, Case{384000.0, 23.6},
                         Case{1536000.0, 8.0}, Case{1536000.0, 100.0}})
    {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz at " << c.rate << " Hz");
        gam::Domain domain(c.rate);
        QMBiquad stereo(c.hz, 0.707, gam::FilterType(2));
        QMBiquad mono(c.hz, 0.707, gam::FilterType(2));
        stereo.domain(domain);
        mono.domain(domain);
        CrackleLike input;
        DoubleReference reference;
        double worst = 0.0, peak = 0.0;
        for (int n = 0; n < int(c.rate * 2.0); ++n)
        {
            const float x = input();
            const auto y = stereo.processStereo({x, x});
            const double expected = reference(stereo, x);
            worst =
                std::max({worst, std::fabs(y.left - expected), std::fabs(mono.processMono(x) - expected)});
            peak = std::max(peak, std::fabs(expected));
        }
        EXPECT_LE(worst, 1.0e-6 * peak) << "peak " << peak;
    }

    // The single-precision recursion with coefficients rounded to float, as before, at an ordinary ratio.
    gam::Domain domain(48000.0);
    QMBiquad biquad(440.0, 2.0, gam::FilterType(2));
    biquad.domain(domain);
    const float b0 = float(biquad.b0()), b1 = float(biquad.b1()), b2 = float(biquad.b2());
    const float a1 = float(biquad.a1()), a2 = float(biquad.a2());
    float w1 = 0.0f, w2 = 0.0f;
    CrackleLike input;
    for (int n = 0; n < 4800; ++n)
    {
        const float x = input();
        const float w = x - a1 * w1 - a2 * w2;
        const float expected = b0 * w + b1 * w1 + b2 * w2;
        w2 = w1;
        w1 = w;
        ASSERT_EQ(biquad.processStereo({x, x}).left, expected) << "sample " << n;
    }
}

// A cutoff that glides, as a filter following a new note does, over a non-negative input: the state that
// a low cutoff built up from the input's mean does not come out as a transient (it did at up to 1e5 times
// the level, at every rate), up or down, in either path and for every response.
TEST(QMBiquad, AGlidingCutoffReleasesNoStoredMean)
{
    struct Glide
    {
        double rate, from, to;
    };
    for (const Glide g :
         {Glide{44100.0, 8.0, 20000.0}, Glide{44100.0, 20.0, 2700.0}, Glide{352800.0, 0.35, 2700.0},
          Glide{1536000.0, 20.0, 20000.0}, Glide{96000.0, 20000.0, 0.35}})
        for (const int type : {0, 1, 2})
        {
            SCOPED_TRACE(testing::Message()
                         << g.from << " to " << g.to << " Hz at " << g.rate << " Hz, type " << type);
            gam::Domain domain(g.rate);
            QMBiquad stereo(g.from, 0.707, gam::FilterType(type));
            QMBiquad mono(g.from, 0.707, gam::FilterType(type));
            stereo.domain(domain);
            mono.domain(domain);
            CrackleLike input;
            const int held = int(g.rate);
            const double pole = std::exp(-1.0 / (0.01 * g.rate));
            double hz = g.from;
            float peak = 0.0f;
            for (int n = 0; n < 2 * held; ++n)
            {
                if (n >= held)
                    hz = g.to + (hz - g.to) * pole;
                stereo.freq(hz);
                mono.freq(hz);
                const float x = input();
                const auto y = stereo.processStereo({x, x});
                peak = std::max({peak, std::fabs(y.left), std::fabs(mono.processMono(x))});
            }
            // The input stays below 4; a low-pass passes its mean of about 1.
            EXPECT_LT(peak, 8.0f);
        }
}
