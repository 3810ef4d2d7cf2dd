#include "processor/MessageThreadHold.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// A message that keeps the message thread busy in the plug-in's code for longer than a hold waits for an
// answer, as a restore rebuilding large rows does on a slow machine.
class BusyMessage : public juce::MessageManager::MessageBase
{
public:
    BusyMessage(std::atomic<bool>& startedFlag, std::atomic<bool>& finishedFlag)
        : started(startedFlag), finished(finishedFlag)
    {
    }

    void messageCallback() override
    {
        const MessageThreadHold::BusyScope busy;
        started = true;
        juce::Thread::sleep(MessageThreadHold::answerLimitMs + 700);
        finished = true;
    }

private:
    std::atomic<bool>& started;
    std::atomic<bool>& finished;
};

// Runs what earlier tests left queued, so that the next message posted is the next the loop meets: a
// backlog dispatched first would keep the thread from answering outside the plug-in's busy scope.
void dispatchPendingMessages()
{
    std::atomic<bool> reached{false};
    juce::MessageManager::callAsync([&reached] { reached = true; });
    while (!reached.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}

// Takes a hold on a thread of its own while this (the message) thread runs its loop.
struct HoldFromAnotherThread
{
    bool holding = false;
    bool busyWorkFinishedFirst = false;

    explicit HoldFromAnotherThread(const std::atomic<bool>& finished)
    {
        std::atomic<bool> done{false};
        std::thread worker(
            [&]
            {
                const MessageThreadHold hold;
                holding = hold.isHolding();
                busyWorkFinishedFirst = finished.load();
                done = true;
            });
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (!done.load() && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        worker.join();
    }
};
} // namespace

TEST(MessageThreadHold, WaitsForAMessageThreadBusyInThePluginsCodeAndHoldsIt)
{
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    dispatchPendingMessages();
    (new BusyMessage(started, finished))->post();
    const HoldFromAnotherThread hold(finished);
    EXPECT_TRUE(started.load());
    EXPECT_TRUE(hold.holding) << "the hold waited past its answer limit for the busy thread";
    EXPECT_TRUE(hold.busyWorkFinishedFirst) << "and took the thread only after the busy work";
}
