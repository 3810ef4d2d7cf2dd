#include "synth/CrackleState.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// The most the recurrence reaches while p stands still is about 1.21, at p = 2.
constexpr float steadyMost = 1.22f;
constexpr float ceiling = 1.25f;

// The loudest value of the standard recurrence over n steps at p, from its present history.
float loudestStandard(CrackleState& s, float p, int n)
{
    s.p = p;
    float most = 0.0f;
    for (int i = 0; i < n; ++i)
        most = std::max(most, s.nextStandard());
    return most;
}
} // namespace

// While p stands still the recurrence stays below its ceiling, so the ceiling leaves its sound alone; a
// history left by another p, or a p past 2, meets the ceiling instead of swinging several times higher.
TEST(CrackleState, TheStandardRecurrenceKeepsItsSoundAndItsCeiling)
{
    for (const float p : {1.0f, 1.25f, 1.5f, 1.75f, 1.9f, 1.99f, 2.0f})
    {
        SCOPED_TRACE(p);
        CrackleState s;
        EXPECT_LT(loudestStandard(s, p, 200'000), steadyMost);
    }

    // p jumping between settings every few samples, as automation of DENSITY plays it.
    CrackleState s;
    const float settings[] = {1.5f, 2.0f, 1.02f, 1.99f, 1.3f, 2.0f};
    float most = 0.0f;
    for (int round = 0; round < 20'000; ++round)
        most = std::max(most, loudestStandard(s, settings[round % 6], 1 + round % 37));
    EXPECT_LE(most, ceiling);
    EXPECT_LE(loudestStandard(s, 2.5f, 10'000), ceiling);
}
