/*
 * Checks how randomisation depends on depth, seed and locks, and that switching to offline
 * rendering puts smoothed output values at their targets. Each trial of the draws uses a new
 * processor, so equal seeds and depths can be compared without leftovers. The depth is a static
 * shared by all processors, so the tests that write it hold a guard that restores it.
 */
#include "plugin/processor/SineVoiceProcessor.h"

#include "processor/parameters/QMParameter.h"
#include "processor/parameters/ZeziParameterIndex.h"

#include <gtest/gtest.h>

namespace
{
namespace I = ZeziParameterIndex;

// The order matters: the tests read the first four results as the tunings and treat the fifth, the
// filter mode, apart.
constexpr int separatelyDrawn[] = {I::osc1Tune, I::sub1Tune, I::osc2Tune, I::sub2Tune, I::filterMode};

// Which of the five separately drawn parameters a randomisation at this depth moved.
std::vector<bool> movedBy(float depth, std::uint32_t seed)
{
    SineVoiceProcessor p;
    p.seedRandomization(seed);
    std::vector<float> before;
    for (const int i : separatelyDrawn)
        before.push_back(p.getParameterByIndex(i)->getValue());
    // Set anew for each trial, because randomizeExtra leaves the depth at 1.
    QMParameter::randomizationDepth = depth;
    p.randomizeExtra();
    EXPECT_EQ(QMParameter::randomizationDepth, 1.0f) << "the depth stays 1 afterwards";
    std::vector<bool> moved;
    for (size_t k = 0; k < before.size(); ++k)
    {
        auto* q = p.getParameterByIndex(separatelyDrawn[k]);
        // An exact comparison, so a draw that lands on the old value counts as not moved.
        moved.push_back(q->getValue() != before[k]);
        EXPECT_TRUE(q->separatelyRandomized);
    }
    return moved;
}

struct DepthGuard
{
    // Restored by the destructor, so a failed ASSERT that returns early does not leak a changed
    // depth into later tests.
    float saved = QMParameter::randomizationDepth;
    ~DepthGuard() { QMParameter::randomizationDepth = saved; }
};
} // namespace

TEST(ZeziAudioProcessorHooks, SeparateDrawsMoveEachParameterWithTheDepthsProbability)
{
    const DepthGuard guard;
    EXPECT_EQ(movedBy(0.0f, 1), std::vector<bool>(5, false));
    const auto all = movedBy(1.0f, 1);
    EXPECT_TRUE(all[0] && all[1] && all[2] && all[3]) << "the four tunings jump anywhere";

    // The same seed draws the same choices; different seeds do not always.
    int differing = 0;
    for (std::uint32_t seed = 1; seed <= 8; ++seed)
    {
        const auto a = movedBy(0.5f, seed);
        const auto b = movedBy(0.5f, seed);
        EXPECT_EQ(std::vector<bool>(a.begin(), a.begin() + 4), std::vector<bool>(b.begin(), b.begin() + 4));
        differing += a != movedBy(0.5f, seed + 100) ? 1 : 0;
    }
    // Two seeds may happen to choose alike, so one differing pair out of eight is enough.
    EXPECT_GT(differing, 0);
}

TEST(ZeziAudioProcessorHooks, LockedParametersAreNotDrawn)
{
    const DepthGuard guard;
    SineVoiceProcessor p;
    auto* tune = p.getParameterByIndex(I::osc1Tune);
    ASSERT_NE(tune, nullptr);
    tune->locked = true;
    const float before = tune->getValue();
    // At full depth an unlocked tuning would move, so an unchanged value shows the lock at work.
    QMParameter::randomizationDepth = 1.0f;
    p.randomizeExtra();
    EXPECT_EQ(tune->getValue(), before);
}

TEST(ZeziAudioProcessorHooks, OfflineResetStartsTheOutputStageAtItsTargets)
{
    SineVoiceProcessor p;
    p.prepareToPlay(48000.0, 64);
    p.getParameterByIndex(I::outGain)->setValue(0.35f);
    p.getParameterByIndex(I::duzorMix)->setValue(0.25f);
    p.setNonRealtime(true);
    // The gain is a cube relative to 0.7: 0.35 is half of that, giving 0.125. No block has been
    // rendered since the change, so a ramp could not have reached it yet.
    EXPECT_FLOAT_EQ(p.outputGain.current, std::pow(0.35f / 0.7f, 3.0f));
    EXPECT_FLOAT_EQ(p.duzorMix.mix.current, 0.25f);
    p.setNonRealtime(false);
}
