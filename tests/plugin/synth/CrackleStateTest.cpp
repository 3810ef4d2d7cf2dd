#include "synth/CrackleState.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Below p of about 1.8 the recurrence stays under this from any start: the hold leaves it alone there.
constexpr float quietMost = 1.1f;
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

// A recurrence started from h1 = start, h2 = 0, as a restart leaves it.
CrackleState startedAt(float start)
{
    CrackleState s;
    s.h0 = s.h1 = start;
    s.h2 = 0.0f;
    return s;
}
} // namespace

// Up to a middle DENSITY the recurrence keeps its sound; near p = 2 its pops (past 3 from some starts) and
// a history left by another p meet the ceiling instead, and past p = 2 it cannot grow without end.
TEST(CrackleState, TheStandardRecurrenceKeepsItsSoundAndItsCeiling)
{
    for (const float p : {1.0f, 1.25f, 1.5f, 1.75f})
        for (int start = 0; start < 50; ++start)
        {
            auto s = startedAt(static_cast<float>(start) * 0.01f);
            EXPECT_LT(loudestStandard(s, p, 100'000), quietMost) << "p " << p << ", start " << start;
        }
    for (const float p : {1.9f, 1.99f, 2.0f, 2.5f})
        for (int start = 0; start < 50; ++start)
        {
            auto s = startedAt(static_cast<float>(start) * 0.01f);
            EXPECT_LE(loudestStandard(s, p, 100'000), ceiling) << "p " << p << ", start " << start;
        }

    // p jumping between settings every few samples, as automation of DENSITY plays it.
    auto s = startedAt(0.3f);
    const float settings[] = {1.5f, 2.0f, 1.02f, 1.99f, 1.3f, 2.0f};
    float most = 0.0f;
    for (int round = 0; round < 20'000; ++round)
        most = std::max(most, loudestStandard(s, settings[round % 6], 1 + round % 37));
    EXPECT_LE(most, ceiling);
}
