/*
 * Tests how a target pin adds up the values of the pins wired to it, as one mono sum and as one
 * sum for each of 16 voices. Sources get their values by hand, the target is then told to update,
 * and its values and changed flag are read back; setting a source alone does not refresh the
 * target's sums. The pins register with the row of a processor shared by the suite, so each test
 * takes the cables off and removes its target before the pins are destroyed.
 */
#include "modulation/ModulationManager.h"
#include "modulation/PinComponent.h"
#include "processor/ZeziAudioProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// One processor for the suite: its row is what the pins register with.
class PinComponentTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { processor = std::make_unique<ZeziAudioProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }

    ModulationManager& row() { return *processor->modulationManager; }

    // Wires each listed source into the target, one entry per cable.
    static void wire(PinComponent& target, const std::vector<PinComponent*>& list)
    {
        for (auto* source : list)
            target.addSource(source);
    }
    // Takes every cable off again, so no target outlives the sources it points to, and takes the target
    // out of the row (a plain target, as a parameter's, stays listed when deleted).
    void unwire(PinComponent& target)
    {
        // Each call takes off one cable, even when the same source is wired twice, so the count
        // falls until the loop ends.
        while (target.getNumSources() > 0)
            target.removeSource(target.getSources().front());
        row().removePin(&target);
    }

    static inline std::unique_ptr<ZeziAudioProcessor> processor;
};

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
} // namespace

// Two output pins A (mono 0.25, voice 3 0.125) and B (mono 0.5, voice 3 -0.375) feed one target.
TEST_F(PinComponentTest, SumsFollowTheWiredSources)
{
    struct Case
    {
        const char* name;
        std::vector<int> wired;   // 0 = A, 1 = B, in cable order
        std::vector<int> unwired; // cables removed afterwards
        bool targetMono, sourceAMono, muted;
        std::vector<int> remaining;
        float mono, voice3;
    };
    // With both wired, the mono sum is 0.25 + 0.5 = 0.75 and voice 3 is 0.125 - 0.375 = -0.25. A
    // mono source gives its mono value to each voice, so voice 3 becomes 0.25 - 0.375 = -0.125.
    // Removing A from the cables A, B, A takes the first entry and leaves B, A. These fractions
    // are exact in binary, so the test can compare without a tolerance.
    const Case cases[] = {
        {"two sources", {0, 1}, {}, false, false, false, {0, 1}, 0.75f, -0.25f},
        {"one of two cables from A removed", {0, 1, 0}, {0}, false, false, false, {1, 0}, 0.75f, -0.25f},
        {"muted", {0, 1}, {}, false, false, true, {0, 1}, 0.0f, 0.0f},
        {"mono target reads its mono sum per voice", {0, 1}, {}, true, false, false, {0, 1}, 0.75f, 0.75f},
        {"mono source plus per-voice source", {0, 1}, {}, false, true, false, {0, 1}, 0.75f, -0.125f},
        {"no sources", {}, {}, false, false, false, {}, 0.0f, 0.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PinComponent a(row(), nullptr, false), b(row(), nullptr, false);
        PinComponent* sources[] = {&a, &b};
        a.setValue(0.25f);
        a.setVoiceValue(0.125f, 3);
        b.setValue(0.5f);
        b.setVoiceValue(-0.375f, 3);
        a.setMono(c.sourceAMono);

        PinComponent target(row(), false, false);
        // On a target, this is the call that makes it mono.
        target.setHideMarker(c.targetMono);
        for (int s : c.wired)
            target.addSource(sources[s]);
        for (int s : c.unwired)
            target.removeSource(sources[s]);

        std::vector<PinComponent*> expected;
        for (int s : c.remaining)
            expected.push_back(sources[s]);
        EXPECT_EQ(target.getSources(), expected);

        target.updateMonoSum(c.muted);
        target.updateVoiceSum(c.muted, 3);
        EXPECT_EQ(target.getValue(), c.mono);
        EXPECT_EQ(target.getValueForVoice(3), c.voice3);
        // Other voices keep their own (untouched) sums; a mono target gives its mono sum everywhere.
        for (int v : {0, 4, 15})
            EXPECT_EQ(target.getValueForVoice(v), c.targetMono ? c.mono : 0.0f) << "voice " << v;
        unwire(target);
    }
}

TEST_F(PinComponentTest, ChangedIsRaisedOnlyWhereTheRulesSay)
{
    struct Step
    {
        float source;
        bool muted;
        bool changed;
    };
    struct Case
    {
        const char* name;
        bool perVoice;
        std::vector<Step> steps;
    };
    // The mono sum raises the flag only when it goes from something else to 0, the voice sum on
    // each difference. NaN is unequal to everything, itself included, so a voice sum that stays
    // NaN counts as changed every time, and a mono sum going from NaN to 0 counts as a fall to 0.
    const Case cases[] = {
        {"mono sum falling from 0.3 to 0 raises it once",
         false,
         {{0.3f, false, false}, {0.0f, false, true}, {0.0f, false, false}}},
        {"muting a non-zero sum raises it once",
         false,
         {{0.3f, false, false}, {0.3f, true, true}, {0.3f, true, false}}},
        {"mono sum moving but not to 0 does not",
         false,
         {{0.3f, false, false}, {0.2f, false, false}, {-0.1f, false, false}}},
        {"mono sum staying at 0 does not", false, {{0.0f, false, false}, {0.0f, true, false}}},
        {"a NaN mono sum counts as not 0", false, {{notANumber, false, false}, {0.0f, false, true}}},
        {"voice sum raises it on every change",
         true,
         {{0.2f, false, true}, {0.2f, false, false}, {-0.2f, false, true}, {-0.2f, true, true}}},
        {"a NaN voice sum counts as changed",
         true,
         {{notANumber, false, true}, {notANumber, false, true}, {0.0f, false, true}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PinComponent source(row(), nullptr, false);
        PinComponent target(row(), false, false);
        target.addSource(&source);
        // The steps of a case use the same pins, so each one is judged against the sum that the
        // step before it left behind.
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const auto& step = c.steps[i];
            if (c.perVoice)
            {
                source.setVoiceValue(step.source, 5);
                target.updateVoiceSum(step.muted, 5);
            }
            else
            {
                source.setValue(step.source);
                target.updateMonoSum(step.muted);
            }
            EXPECT_EQ(target.testAndClearChanged(), step.changed) << "step " << i;
            // The read above must also clear the flag, or the next step would see an old change.
            EXPECT_FALSE(target.isChanged());
        }
        unwire(target);
    }
}

TEST_F(PinComponentTest, AMonoTargetSkipsItsVoiceUpdates)
{
    PinComponent source(row(), nullptr, false);
    PinComponent target(row(), false, false);
    target.addSource(&source);
    // The stored 0.5 differs from the source's 0.25, so an update that was not skipped would show.
    target.setVoiceValue(0.5f, 2);
    source.setVoiceValue(0.25f, 2);
    target.setHideMarker(true);
    target.updateVoiceSum(false, 2);
    EXPECT_FALSE(target.isChanged());
    // A mono target answers with its mono sum for every voice, so mono must be off to read the
    // stored voice value.
    target.setHideMarker(false);
    EXPECT_EQ(target.getValueForVoice(2), 0.5f);
    unwire(target);
}

// A voice index outside 0..15 is a caller error; it lands on the nearest voice instead of past the array.
TEST_F(PinComponentTest, VoiceIndicesOutsideTheRangeAreClamped)
{
    PinComponent source(row(), nullptr, false);
    PinComponent target(row(), false, false);
    target.addSource(&source);
    // -1 lands on voice 0 and 1000 on voice 15.
    source.setVoiceValue(0.5f, -1);
    source.setVoiceValue(0.25f, 1000);
    EXPECT_EQ(source.getValueForVoice(0), 0.5f);
    EXPECT_EQ(source.getValueForVoice(15), 0.25f);

    struct Case
    {
        int voice;
        float expected;
    };
    for (const auto& c : {Case{-1, 0.5f}, Case{16, 0.25f}, Case{1000, 0.25f}, Case{-1000, 0.5f}})
    {
        SCOPED_TRACE(c.voice);
        EXPECT_EQ(source.getValueForVoice(c.voice), c.expected);
        // Writing and reading clamp the index in the same way, so the sum is found again under the
        // same bad index.
        target.updateVoiceSum(false, c.voice);
        EXPECT_EQ(target.getValueForVoice(c.voice), c.expected);
    }
    EXPECT_EQ(target.getValueForVoice(0), 0.5f);
    EXPECT_EQ(target.getValueForVoice(15), 0.25f);
    // A voice between the two ends stays at 0, so the clamped updates touched no neighbour.
    EXPECT_EQ(target.getValueForVoice(1), 0.0f);
    unwire(target);
}

TEST_F(PinComponentTest, SumsAllocateNothing)
{
    PinComponent a(row(), nullptr, false), b(row(), nullptr, false);
    PinComponent target(row(), false, false);
    wire(target, {&a, &b});
    a.setValue(0.25f);
    b.setVoiceValue(0.5f, 7);

    std::size_t allocations = 0, frees = 0;
    {
        ScopedAllocationCounter counter;
        // The mix of muted and unmuted rounds over all 16 voices takes both paths of the sums many
        // times.
        for (int i = 0; i < 1000; ++i)
        {
            target.updateMonoSum(i % 3 == 0);
            target.updateVoiceSum(i % 5 == 0, i % 16);
        }
        // The counts are copied out before the checks, so that the test library's own allocations
        // are not included.
        allocations = counter.allocations();
        frees = counter.frees();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(frees, 0u);
    // The last round, i = 999, updates voice 7 (999 % 16) unmuted (999 % 5 is 4), so the sum is
    // the 0.5 from b plus nothing from a.
    EXPECT_EQ(target.getValueForVoice(7), 0.5f);
    unwire(target);
}
