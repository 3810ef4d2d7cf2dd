#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

// Hosts take the message manager's lock from their own threads (the VST 2 wrapper does on every
// editor call). Locks taken back to back from two threads while the message loop runs must all be
// gained and released: a lock whose event the message thread still signals after the lock went out of
// scope hangs the next one or aborts the process.
TEST(MessageManagerLock, LocksTakenBackToBackFromOtherThreadsAllComplete)
{
    constexpr int locksPerThread = 20000;
    std::atomic<int> gained{0};
    std::atomic<int> running{2};
    auto worker = [&] {
        for (int i = 0; i < locksPerThread; ++i)
        {
            const juce::MessageManagerLock lock;
            if (lock.lockWasGained())
                gained.fetch_add(1, std::memory_order_relaxed);
        }
        running.fetch_sub(1);
    };
    std::thread a(worker);
    std::thread b(worker);
    const auto deadline = juce::Time::getMillisecondCounter() + 120000;
    while (running.load() > 0 && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    const bool finished = running.load() == 0;
    if (!finished)
    {
        // Leave the process rather than join threads that can never finish.
        std::fprintf(stderr, "MessageManagerLock: the locks hung after %d were gained\n", gained.load());
        std::_Exit(1);
    }
    a.join();
    b.join();
    EXPECT_EQ(gained.load(), 2 * locksPerThread);
}
