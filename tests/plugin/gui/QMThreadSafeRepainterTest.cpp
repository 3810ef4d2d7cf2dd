/*
 * Drives a component that mixes in the repainter and counts the repaints reaching its cache, to
 * check that requests from a worker thread are merged and carried out only when the message loop
 * runs. Building the component causes repaints too, so tests that need an exact count pump the
 * loop first and zero the counter, or remember the count they start from. Workers are joined
 * before anything is checked, so the plain locals they write can be read without a race.
 */
#include "gui/QMSharedTimer.h"
#include "gui/QMThreadSafeRepainter.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
// Counts the repaints that reach a component: JUCE hands every repaint of a visible component to its cache.
struct RepaintCounter : juce::CachedComponentImage
{
    explicit RepaintCounter(std::atomic<int>& c) : count(c) {}
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        // Returning true lets JUCE carry on with its normal repaint, so counting does not change
        // what the component does.
        ++count;
        return true;
    }
    bool invalidate(const juce::Rectangle<int>&) override
    {
        ++count;
        return true;
    }
    void releaseResources() override {}
    std::atomic<int>& count;
};

struct Display : juce::Component, QMThreadSafeRepainter
{
    explicit Display(std::atomic<int>& repaints)
    {
        setSize(20, 20);
        setVisible(true);
        // The component takes ownership. The counter goes in after size and visibility are set, so
        // the repaints those two cause are not counted.
        setCachedComponentImage(new RepaintCounter(repaints));
    }
};

struct OtherMessage : juce::Message
{
};

// Long enough for a tick of the shared timer even when it rests.
void pump(int ms = 3 * QMSharedTimer::restingTickMs)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}
} // namespace

TEST(QMThreadSafeRepainter, RequestsFromAnotherThreadRepaintOnceOnTheMessageThread)
{
    std::atomic<int> repaints{0};
    Display display(repaints);
    pump();
    repaints = 0;

    std::thread worker(
        [&]
        {
            for (int i = 0; i < 100; ++i)
                display.requestRepaint();
        });
    worker.join();
    EXPECT_EQ(repaints.load(), 0) << "the requesting thread never touches the component";
    EXPECT_TRUE(display.isRepaintPending());

    pump();
    EXPECT_EQ(repaints.load(), 1) << "many requests between two frames cost one repaint";
    EXPECT_FALSE(display.isRepaintPending());
    pump();
    EXPECT_EQ(repaints.load(), 1);
}

TEST(QMThreadSafeRepainter, ARequestAllocatesNothingOnTheRequestingThread)
{
    std::atomic<int> repaints{0};
    Display display(repaints);
    // Starts at 1 so that the check for zero fails if the worker never stores its result.
    std::size_t allocations = 1;
    std::thread worker(
        [&]
        {
            ScopedAllocationCounter counter;
            for (int i = 0; i < 1000; ++i)
                display.requestRepaint();
            allocations = counter.allocations();
        });
    worker.join();
    EXPECT_EQ(allocations, 0u);
    pump();
    EXPECT_GE(repaints.load(), 1);
}

TEST(QMThreadSafeRepainter, RequestsWhoseComponentIsGoneDoNothing)
{
    std::atomic<int> repaints{0};
    auto display = std::make_unique<Display>(repaints);
    const int built = repaints.load(); // the repaints of its own construction
    // Leaves both a posted message and a pending request outstanding when the component is
    // destroyed. JUCE holds the target of a posted message weakly, so the message is dropped at
    // delivery.
    display->postMessage(new QMThreadSafeRepainter::ThreadSafeRepaintMessage());
    std::thread worker([&] { display->requestRepaint(); });
    worker.join();
    display.reset();
    pump();
    EXPECT_EQ(repaints.load(), built);
}

TEST(QMThreadSafeRepainter, OnlyARepaintMessageRepaints)
{
    std::atomic<int> repaints{0};
    Display display(repaints);
    pump();
    repaints = 0;

    // The right type is not enough: this message carries the text "refresh" and must be ignored,
    // as must the unrelated type. The default-constructed message below is the one that repaints.
    display.postMessage(new QMThreadSafeRepainter::ThreadSafeRepaintMessage("refresh"));
    display.postMessage(new OtherMessage());
    pump();
    EXPECT_EQ(repaints.load(), 0);

    display.postMessage(new QMThreadSafeRepainter::ThreadSafeRepaintMessage());
    pump();
    EXPECT_EQ(repaints.load(), 1);
}

TEST(QMThreadSafeRepainter, AMixInWithoutAComponentIgnoresRequests)
{
    QMThreadSafeRepainter bare;
    bare.requestRepaint();
    // Calls the handler directly, so the case of having no component is reached without going
    // through the message queue.
    bare.handleMessage(QMThreadSafeRepainter::ThreadSafeRepaintMessage());
    pump();
    EXPECT_FALSE(bare.isRepaintPending());
}
