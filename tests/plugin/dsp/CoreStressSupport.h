#pragma once

#include "DspTestSupport.h"
#include "dsp/utilities/StereoFrame.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <random>
#include <string>

// The stress run every effect core goes through: random settings once per block under the allocation
// counter, loud noise, then a long silence in which whatever rings on must stay finite and never subnormal.
namespace coreStress
{

inline constexpr double rate = 44100.0;
inline constexpr int blockSize = 256;

// Random settings for a core: a value in [lo, hi], or one of the ends now and then.
struct Settings
{
    explicit Settings(unsigned seed) : gen(seed) {}

    float range(float lo, float hi)
    {
        const float u = std::uniform_real_distribution<float>(0.0f, 1.0f)(gen);
        if (u < 0.1f)
            return lo;
        if (u > 0.9f)
            return hi;
        return lo + (hi - lo) * std::uniform_real_distribution<float>(0.0f, 1.0f)(gen);
    }
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
    bool flag() { return integer(0, 1) == 1; }
    bool oneIn(int n) { return integer(1, n) == 1; }

    std::minstd_rand gen;
};

// One core behind a uniform face: new settings once per block, one stereo frame per call;
// a right input above 0.9 asks for the mono form where the core has one.
struct Core
{
    std::string name;
    std::function<void(Settings&)> configure;
    std::function<StereoFrame(StereoFrame)> process;
};

inline bool normalOrZero(float v)
{
    return v == 0.0f || std::fabs(v) >= FLT_MIN;
}

// What a family of cores is held to: how long the silence after the loud part lasts, the band the
// loudest output must fall in, and whether every eighth block is twice as loud.
struct StressPlan
{
    int silenceSeconds;
    float loudestBelow;
    float loudestAbove;
    bool louderEveryEighthBlock = false;
};

// Runs one core through 400 blocks of random settings and noise, then the silence, and checks that
// it allocates and frees nothing, stays finite, goes quiet without subnormals and is heard within bounds.
inline void expectCoreSurvivesStress(const Core& core, const StressPlan& plan)
{
    Settings settings(2024);
    std::minstd_rand noise(17);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    bool finite = true, quiet = true;
    float loudest = 0.0f;
    {
        ScopedAllocationCounter counter;
        for (int block = 0; block < 400; ++block)
        {
            core.configure(settings);
            const float level = plan.louderEveryEighthBlock && block % 8 == 7 ? 2.0f : 1.0f;
            for (int n = 0; n < blockSize; ++n)
            {
                // Now and then a mono sample (right > 0.9 selects it where a core has one).
                const StereoFrame y = core.process({level * sample(noise), level * sample(noise)});
                finite = finite && std::isfinite(y.left) && std::isfinite(y.right);
                loudest = std::max({loudest, std::fabs(y.left), std::fabs(y.right)});
            }
        }
        // Silence after loud input: whatever rings on never turns subnormal.
        for (int n = 0; n < plan.silenceSeconds * int(rate); ++n)
        {
            const StereoFrame y = core.process({});
            finite = finite && std::isfinite(y.left) && std::isfinite(y.right);
            quiet = quiet && normalOrZero(y.left) && normalOrZero(y.right);
        }
        EXPECT_EQ(counter.allocations(), 0u) << core.name;
        EXPECT_EQ(counter.frees(), 0u) << core.name;
    }
    EXPECT_TRUE(finite) << core.name;
    EXPECT_TRUE(quiet) << core.name;
    EXPECT_LT(loudest, plan.loudestBelow) << core.name;
    EXPECT_GT(loudest, plan.loudestAbove) << core.name;
}

} // namespace coreStress
