// The row edited on the message thread while another thread renders it as the audio thread does: the
// render never allocates or frees, and its output stays finite and bounded.
#include "EffectTestSupport.h"

#include "support/AllocationCounter.h"

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

using namespace effects_test;

TEST_F(RowFixture, EditsAgainstARenderNeitherAllocateOnTheAudioSideNorBreakTheOutput)
{
    for (int t : {21, 22, 23, 24})
        row().addEffectOfType(t);
    flush();

    std::atomic<bool> stop{false};
    std::atomic<std::size_t> allocations{0}, blocks{0};
    std::atomic<bool> bad{false};
    std::thread audio(
        [&]
        {
            // Made inside the thread and read before it goes out of scope, so it reports on the
            // render's work; the message thread allocates with each effect it adds, and those must
            // not count here.
            const ScopedAllocationCounter counter;
            float phase = 0.0f;
            while (!stop.load())
            {
                row().updateProcessingList();
                (void)row().getLatencySamples();
                row().updateEffectParameters();
                for (int i = 0; i < 64; ++i)
                {
                    phase += 0.05f;
                    const float x = std::sin(phase);
                    const auto y = row().processStereo({x, -x}, 0.0f);
                    // A NaN compares false with any bound, so finiteness needs its own test beside
                    // the level limit.
                    if (!std::isfinite(y.left) || !std::isfinite(y.right) || std::abs(y.left) > 1000.0f)
                        bad = true;
                }
                row().endBlock();
                ++blocks;
            }
            allocations = counter.allocations() + counter.frees();
        });

    // A fixed seed repeats the same edits on each run, though how they interleave with the render
    // still varies.
    std::mt19937 random(7);
    auto pick = [&](int n)
    {
        // jmax keeps the divisor at 1 or more, so a count of zero cannot cause a division by zero.
        return (int)(random() % (unsigned)juce::jmax(1, n));
    };
    const int built[] = {21, 22, 23, 24};
    for (int round = 0; round < 300; ++round)
    {
        switch (pick(7))
        {
        case 0:
            row().addEffectOfType(built[pick(4)]);
            break;
        case 1:
            if (row().getNumFrames() > 0)
                row().removeEffect(row().getFrame(pick(row().getNumFrames())), true);
            break;
        case 2:
            if (row().getNumFrames() > 0)
                row().getFrame(pick(row().getNumFrames()))->getController().changeEffectType(built[pick(4)]);
            break;
        case 3:
            row().shuffleEffects();
            break;
        case 4:
        {
            const auto saved = state();
            row().restoreFromXml(saved, 0);
            break;
        }
        case 5:
            row().randomizeAll();
            row().clearAll();
            break;
        default:
            if (row().getNumFrames() > 0)
            {
                auto& power = row().getFrame(pick(row().getNumFrames()))->getController().getPowerButton();
                power.setToggleState(!power.getToggleState(), juce::sendNotificationSync);
            }
            break;
        }
        // Collecting after each edit lets retired effects go while the render is still running,
        // which is where a list still in use would show.
        row().collectRetired();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Waits by blocks and not by time: with 500 done here the loop holds on until 520, so the
    // final row is rendered too, however slow the machine.
    const auto seen = blocks.load();
    while (blocks.load() < seen + 20)
        std::this_thread::yield();
    // The thread stores its allocation count after its loop ends, so the join has to come before
    // the checks read it.
    stop = true;
    audio.join();
    flush();

    EXPECT_EQ(allocations.load(), 0u);
    EXPECT_FALSE(bad.load());
    EXPECT_GT(blocks.load(), 20u);
    // Every retired effect is gone once the render stopped taking snapshots.
    EXPECT_EQ(row().getNumRetiredEffects(), 0u);
}
