// The shared timer ticked by hand: which members run on which tick, how it slows down and speeds up, and
// members that go away in the middle of a tick.
#include "gui/QMSharedTimer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace
{
struct Counting : QMSharedTimer
{
    void timerCallback() override
    {
        // Counted before onRun, because onRun may delete this object and no member may be touched
        // after that.
        ++runs;
        if (onRun)
            onRun();
    }
    int runs = 0;
    std::function<void()> onRun;
};

void tickUntilResting()
{
    // No activity is noted between these ticks, which is what lets the timer come to rest. A
    // failed ASSERT leaves only this helper, not the test that called it.
    for (int i = 0; i < QMSharedTimer::restAfterTicks + 1; ++i)
        QMSharedTimer::tick();
    ASSERT_TRUE(QMSharedTimer::isResting());
}
} // namespace

TEST(QMSharedTimer, MembersRunAtTheirPeriodRoundedUpToTicksAndEveryRestingTick)
{
    struct Case
    {
        int periodMs, runsInTwelveFastTicks;
    };
    // In fast ticks, 15 and 30 ms both round up to one tick. 50 ms takes two, so twelve ticks give
    // 12 / 2 = 6 runs.
    const Case cases[] = {{15, 12}, {30, 12}, {50, 6}, {200, 1}};
    for (const auto& c : cases)
    {
        Counting member, stopped;
        // The timer's state is shared by all tests, so each case first brings it out of rest.
        QMSharedTimer::noteActivity();
        QMSharedTimer::tick();
        ASSERT_FALSE(QMSharedTimer::isResting());
        member.startTimer(c.periodMs);
        stopped.startTimer(c.periodMs);
        stopped.stopTimer();
        for (int i = 0; i < 12; ++i)
        {
            // Noted before every tick so that the timer can't slow down while runs are counted.
            QMSharedTimer::noteActivity();
            QMSharedTimer::tick();
        }
        EXPECT_EQ(member.runs, c.runsInTwelveFastTicks) << c.periodMs;
        EXPECT_EQ(stopped.runs, 0) << c.periodMs;

        tickUntilResting();
        if (c.periodMs <= QMSharedTimer::restingTickMs)
        {
            const int before = member.runs;
            QMSharedTimer::tick();
            EXPECT_EQ(member.runs, before + 1)
                << "a resting tick still runs a member of period " << c.periodMs;
        }
    }
}

TEST(QMSharedTimer, ActivityFromAnotherThreadOrAMemberMakesTheTickFastAgain)
{
    Counting member;
    member.startTimer(30);
    tickUntilResting();

    // Joined before the tick, so the note is certain to have been made by then.
    std::thread([] { QMSharedTimer::noteActivity(); }).join();
    QMSharedTimer::tick();
    EXPECT_FALSE(QMSharedTimer::isResting());

    tickUntilResting();
    member.onRun = []
    {
        QMSharedTimer::noteActivity();
    };
    QMSharedTimer::tick();
    EXPECT_FALSE(QMSharedTimer::isResting()) << "what a member notes during its tick counts";
}

TEST(QMSharedTimer, MembersDeletedDuringATickAreNotRunAndTheirOwnCallbackMayDeleteThem)
{
    auto first = std::make_unique<Counting>();
    auto second = std::make_unique<Counting>();
    auto third = std::make_unique<Counting>();
    for (auto* m : {first.get(), second.get(), third.get()})
        m->startTimer(30);
    // first runs before the others and deletes second, which is still due in this tick, and then
    // itself. The tick must skip second and still reach third.
    first->onRun = [&]
    {
        second.reset();
        first.reset();
    };
    QMSharedTimer::tick();
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->runs, 1);
    QMSharedTimer::tick();
    EXPECT_EQ(third->runs, 2);
}
