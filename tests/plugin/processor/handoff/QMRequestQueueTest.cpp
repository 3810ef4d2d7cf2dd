/*
 * Exercises a fixed-size first-in, first-out queue that hands records from one thread to another.
 * Push refuses when the ring is full, pop refuses when it is empty, and drain passes the waiting
 * records to a callback and returns how many it handled. The tests go from one thread and known
 * fill levels to two threads on a small ring, using numbered records so that a lost, repeated,
 * reordered or half-written one can be seen.
 */
#include "processor/handoff/QMRequest.h"
#include "processor/handoff/QMRequestQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
// Three fields written together, so a torn or stale slot shows as fields that disagree.
struct Numbered
{
    std::uint32_t sequence = 0;
    std::uint32_t tripled = 0;
    std::uint32_t inverted = 0;

    // The other two fields follow from n, with unsigned wrap-around: 5 gives 5, 15 and 0xFFFFFFFA.
    // A default record has 0 where ~0 is expected, so a slot that was never written also counts as
    // inconsistent.
    static Numbered make(std::uint32_t n) { return {n, n * 3u, ~n}; }
    bool consistent() const { return tripled == sequence * 3u && inverted == ~sequence; }
};

std::vector<std::uint32_t> drainAll(QMRequestQueue<Numbered, 4>& queue)
{
    std::vector<std::uint32_t> out;
    queue.drain([&](const Numbered& r) { out.push_back(r.sequence); });
    return out;
}
} // namespace

TEST(QMRequestQueue, DeliversInOrderAndRefusesWhenFull)
{
    QMRequestQueue<Numbered, 4> queue;
    Numbered r;
    EXPECT_FALSE(queue.pop(r));
    for (std::uint32_t n = 1; n <= 4; ++n)
        EXPECT_TRUE(queue.push(Numbered::make(n)));
    // All four slots are usable. The refused record 5 is not kept anywhere, which is why the drain
    // below yields 2, 3, 4, 6.
    EXPECT_FALSE(queue.push(Numbered::make(5))) << "a full queue refuses";
    EXPECT_EQ(queue.size(), 4u);

    ASSERT_TRUE(queue.pop(r));
    EXPECT_EQ(r.sequence, 1u);
    EXPECT_TRUE(queue.push(Numbered::make(6))) << "one slot freed, one push accepted";
    EXPECT_FALSE(queue.push(Numbered::make(7)));
    EXPECT_EQ(drainAll(queue), (std::vector<std::uint32_t>{2, 3, 4, 6}));
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.pop(r));
}

// Many laps round the ring with fill levels of 1..4, so every slot is reused at every offset.
TEST(QMRequestQueue, KeepsOrderAcrossWrapAround)
{
    QMRequestQueue<Numbered, 4> queue;
    std::uint32_t next = 1, expected = 1;
    for (int lap = 0; lap < 50; ++lap)
    {
        // The fill runs 1, 2, 3, 4 and repeats. Four laps push 10 records, which moves the start
        // by two slots in a ring of four, so the laps do not keep beginning at the same place.
        const int fill = 1 + lap % 4;
        for (int i = 0; i < fill; ++i)
            ASSERT_TRUE(queue.push(Numbered::make(next++)));
        for (auto got : drainAll(queue))
            ASSERT_EQ(got, expected++);
    }
    // Equal counters mean that every pushed number came out once: 123 records over the 50 laps
    // leave both at 124.
    EXPECT_EQ(expected, next);
}

// A drain applies what was queued when it began; what is queued while it runs waits for the next one.
TEST(QMRequestQueue, DrainIsBoundedByWhatWasQueuedAtItsStart)
{
    QMRequestQueue<Numbered, 4> queue;
    queue.push(Numbered::make(1));
    queue.push(Numbered::make(2));
    std::vector<std::uint32_t> seen;
    const auto applied = queue.drain(
        [&](const Numbered& r)
        {
            seen.push_back(r.sequence);
            // Each handled record queues another. Without the bound, 1 would lead to 11, 21, 31
            // and so on, and the drain would not end.
            queue.push(Numbered::make(r.sequence + 10));
        });
    EXPECT_EQ(applied, 2u);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(drainAll(queue), (std::vector<std::uint32_t>{11, 12}));
}

TEST(QMRequestQueue, RequestsCallTheirActionWithTargetAndArgument)
{
    struct Sink
    {
        std::vector<std::int32_t> got;
        // The target arrives as an untyped pointer and is cast back, so each request must be
        // paired with a target of the type its action expects, and that target must outlive the
        // drain.
        static void record(void* target, std::int32_t argument) noexcept
        {
            static_cast<Sink*>(target)->got.push_back(argument);
        }
    } a, b;
    QMRequestQueue<QMRequest, 8> queue;
    queue.push({&Sink::record, &a, 7});
    queue.push({nullptr, &a, 99}); // no action: applying it does nothing
    queue.push({&Sink::record, &b, -1});
    queue.push({&Sink::record, &a, 8});
    // The request without an action still counts as handled, so four are reported though only
    // three values are recorded.
    EXPECT_EQ(queue.drain([](const QMRequest& r) { r.apply(); }), 4u);
    EXPECT_EQ(a.got, (std::vector<std::int32_t>{7, 8}));
    EXPECT_EQ(b.got, (std::vector<std::int32_t>{-1}));
}

// One producer and one consumer hammer a small ring: every record arrives once, whole and in order.
TEST(QMRequestQueue, StressOneProducerOneConsumer)
{
    constexpr std::uint32_t total = 200000;
    QMRequestQueue<Numbered, 16> queue;
    std::atomic<bool> torn{false}, outOfOrder{false};
    std::atomic<std::uint32_t> received{0};
    std::atomic<long> refusals{0};

    std::thread audio(
        [&]
        {
            std::uint32_t expected = 1;
            // Only this thread touches the expected number. Failures are noted in atomic flags and
            // checked after the join, when both sides are finished.
            while (expected <= total)
            {
                const auto applied = queue.drain(
                    [&](const Numbered& r)
                    {
                        if (!r.consistent())
                            torn = true;
                        if (r.sequence != expected)
                            outOfOrder = true;
                        ++expected;
                    });
                received.store(expected - 1);
                if (applied == 0)
                    std::this_thread::yield();
            }
        });

    for (std::uint32_t n = 1; n <= total; ++n)
        while (!queue.push(Numbered::make(n)))
        {
            ++refusals;
            std::this_thread::yield();
        }
    audio.join();

    EXPECT_FALSE(torn.load());
    EXPECT_FALSE(outOfOrder.load());
    EXPECT_EQ(received.load(), total);
    EXPECT_TRUE(queue.empty());
}
