#include "synth/CrackleState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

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

// The standard values of n steps at p from a start.
std::vector<float> standardRun(float start, float p, int n)
{
    auto s = startedAt(start);
    s.p = p;
    std::vector<float> values(static_cast<size_t>(n));
    for (auto& v : values)
        v = s.nextStandard();
    return values;
}

// The lag (-maxLag..maxLag samples) at which b repeats a exactly over their last `window` values, if any.
bool inStep(const std::vector<float>& a, const std::vector<float>& b, int window, int maxLag, int& lag)
{
    const int n = static_cast<int>(a.size());
    for (lag = -maxLag; lag <= maxLag; ++lag)
    {
        bool same = true;
        for (int i = n - window - maxLag; same && i < n - maxLag; ++i)
            same = a[static_cast<size_t>(i)] == b[static_cast<size_t>(i + lag)];
        if (same)
            return true;
    }
    return false;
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

// Every note restarts its voice's recurrences from random starts at its first sample. Near p = 2 the pops of
// most starts meet the ceiling: however it keeps them under it, two different starts must not end up on one
// orbit, even a few samples apart, or the voices of a chord crackle in step and add up.
TEST(CrackleState, RecurrencesFromDifferentStartsNeverFallIntoStep)
{
    constexpr int steps = 20'000;
    constexpr int window = 2'000;
    constexpr int maxLag = 8;
    const float starts[] = {0.05f, 0.2f, 0.37f, 0.41f, 0.45f, 0.49f};
    for (const float p : {2.0f, 1.99f, 1.95f, 1.9f})
        for (size_t i = 0; i < std::size(starts); ++i)
            for (size_t j = i + 1; j < std::size(starts); ++j)
            {
                int lag = 0;
                EXPECT_FALSE(inStep(standardRun(starts[i], p, steps), standardRun(starts[j], p, steps),
                                    window, maxLag, lag))
                    << "p " << p << ": starts " << starts[i] << " and " << starts[j] << " in step, " << lag
                    << " samples apart";
            }
}
