#include "synth/DustGenerator.h"

#include "gam/Domain.h"
#include "gam/SeedSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// At full BLEND with both centres together, where the grains add up most, their level stays bounded at every
// DENSITY; sparse grains keep the gain 28 - 21 x DENSITY: impulses of height 1 with a chance d per sample
// through two unit-gain resonators 100 Hz wide give an RMS of that gain x 2 sqrt(d pi 100 / rate).
TEST(DustGenerator, RungGrainsStayBoundedAtEveryDensity)
{
    for (const double rate : {44100.0, 96000.0})
    {
        gam::Domain domain(rate);
        for (const float control : {0.05f, 0.1f, 0.15f, 0.3f, 0.5f, 0.8f, 1.0f})
        {
            SCOPED_TRACE(testing::Message() << "DENSITY " << control << " at " << rate);
            DustGenerator dust;
            dust.resonator1.domain(domain);
            dust.resonator2.domain(domain);
            dust.set(control * control * control, control, 1.0f, 2000.0f, 2000.0f, 0.0f);
            double sum = 0.0;
            float peak = 0.0f;
            const int length = int(rate * 8.0);
            for (int n = 0; n < length; ++n)
            {
                const float y = dust.next();
                sum += double(y) * y;
                peak = std::max(peak, std::fabs(y));
            }
            const double rms = std::sqrt(sum / length);
            EXPECT_LT(rms, 0.45);
            // Random grains: a peak of several times the RMS turns up now and then over 8 s.
            EXPECT_LT(peak, 4.0f);
            if (control <= 0.15f)
            {
                const double d = double(control) * control * control;
                const double expected =
                    (28.0 - 21.0 * control) * 2.0 * std::sqrt(d * 3.14159265 * 100.0 / rate);
                EXPECT_NEAR(rms / expected, 1.0, 0.3);
            }
        }
    }
}

// The grains' gain is held down while impulses come close together; when they stop coming, the rings built
// meanwhile die away at the level they had instead of swelling by the gain that sparse grains get.
TEST(DustGenerator, RingsKeepTheirLevelWhenTheImpulsesStop)
{
    constexpr double rate = 48000.0;
    gam::Domain domain(rate);
    gam::SeedSequence seeds(47u);
    const gam::SeedSequence::Scope scope(seeds);
    DustGenerator dust;
    dust.resonator1.domain(domain);
    dust.resonator2.domain(domain);
    const auto peakOver = [&dust](int samples)
    {
        float peak = 0.0f;
        for (int n = 0; n < samples; ++n)
            peak = std::max(peak, std::fabs(dust.next()));
        return peak;
    };
    for (const float centre : {400.0f, 2000.0f, 12000.0f})
    {
        SCOPED_TRACE(centre);
        dust.clear();
        dust.set(0.75f, 0.9f, 1.0f, centre, centre, 0.0f);
        const float dense = peakOver((int)rate);
        dust.set(0.0f, 0.9f, 1.0f, centre, centre, 0.0f);
        EXPECT_LE(peakOver((int)(0.01 * rate)), dense) << "the rings swelled";
    }
}
