/*
 * Checks a snapshot that hands lists from a publishing thread to one reader. The first test
 * publishes in a tight loop while a second thread walks each acquired list, looking for mixed or
 * freed generations; the second test takes the same steps on one thread and counts live objects. A
 * list stays pinned from one acquire to the next, and collect frees replaced lists that are
 * unpinned.
 */
#include "processor/handoff/QMSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Each published list holds `generation` in every slot, so a torn or freed list is visible at once.
struct Tracked
{
    explicit Tracked(int g, std::atomic<int>& live) : generation(g), liveCount(&live) { ++live; }
    Tracked(const Tracked&) = delete;
    ~Tracked()
    {
        generation = -1;
        --*liveCount;
    }
    int generation;
    std::atomic<int>* liveCount;
};

using List = std::vector<std::shared_ptr<Tracked>>;
} // namespace

TEST(QMSnapshot, ReaderNeverSeesAHalfChangedOrFreedList)
{
    // Declared before the snapshot, so it outlives the lists whose destructors count down through
    // it.
    std::atomic<int> live{0};
    QMSnapshot<List> snapshot;
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::atomic<bool> torn{false};

    std::thread audio([&] {
        while (!stop.load())
        {
            const List& list = snapshot.acquire();
            if (!list.empty())
            {
                const int g = list.front()->generation;
                for (const auto& item : list)
                    if (item->generation != g || g < 0)
                        torn = true;
            }
            ++reads;
        }
    });

    for (int g = 1; g <= 3000; ++g)
    {
        List next;
        for (int i = 0; i < 1 + g % 7; ++i)
            next.push_back(std::make_shared<Tracked>(g, live));
        snapshot.publish(std::move(next));
        if (g % 16 == 0)
            std::this_thread::yield();
    }
    // Publishing may end before the reader has run much; waiting for 1000 reads keeps the check
    // from passing untested.
    while (reads.load() < 1000)
        std::this_thread::yield();
    stop = true;
    audio.join();

    EXPECT_FALSE(torn.load());
    // Everything but the pinned and the current lists has been freed on the publishing thread.
    snapshot.collect();
    EXPECT_LE(snapshot.retiredCount(), 1u);
    EXPECT_EQ(snapshot.latest().front()->generation, 3000);
}

TEST(QMSnapshot, ReplacedListsAreFreedOnlyAfterTheReaderMovesOn)
{
    std::atomic<int> live{0};
    QMSnapshot<List> snapshot;
    snapshot.publish(List{std::make_shared<Tracked>(1, live)});
    const List& pinned = snapshot.acquire();
    snapshot.publish(List{std::make_shared<Tracked>(2, live)});
    snapshot.collect();
    EXPECT_EQ(pinned.front()->generation, 1); // still pinned, still alive
    EXPECT_EQ(live.load(), 2);

    // Acquiring again gives up the pin on generation 1, which lets the next collect free exactly
    // that list.
    const List& fresh = snapshot.acquire();
    EXPECT_EQ(fresh.front()->generation, 2);
    EXPECT_EQ(snapshot.collect(), 1u);
    EXPECT_EQ(live.load(), 1);
}
