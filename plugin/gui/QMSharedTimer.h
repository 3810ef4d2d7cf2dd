#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

// A periodic message-thread callback with juce::Timer's interface, served by one timer for the whole
// module: every window, display and processor wakes the message thread once per tick together instead of
// once per timer and period. A member runs when its own period is over, rounded up to whole ticks.
//
// The tick runs every tickMs while something moves and every restingTickMs once nothing has for
// restAfterTicks ticks; noteActivity (any thread) makes it fast again. Every member with a period up to
// restingTickMs still runs on each resting tick, so nothing stops following, it only follows later: a
// member that keeps time counts the time that passed, not its calls. The timer runs only while a member
// does.
class QMSharedTimer
{
public:
    static constexpr int tickMs = 30;
    static constexpr int restingTickMs = 100;
    static constexpr int restAfterTicks = 10;

    QMSharedTimer();
    virtual ~QMSharedTimer();

    virtual void timerCallback() = 0;

    // Any thread, as juce::Timer's.
    void startTimer(int periodMs) noexcept;
    void stopTimer() noexcept;
    bool isTimerRunning() const noexcept { return periodMs.load(std::memory_order_relaxed) > 0; }
    int getTimerInterval() const noexcept { return periodMs.load(std::memory_order_relaxed); }

    // Members that run after every other member of the same tick: repaint requests made during the tick
    // are served in it.
    void setRunsLast(bool last) noexcept { runsLast = last; }

    // Any thread, never blocks or allocates: something shown moved, so the tick should be fast.
    static void noteActivity() noexcept { activity.store(true, std::memory_order_relaxed); }

    // Message thread: one tick as the timer runs it, for tests that drive the members by hand.
    static void tick();
    // Whether the tick has slowed down for want of activity.
    static bool isResting();

private:
    friend struct QMSharedTimerDriver;
    std::atomic<int> periodMs{0};
    int countdownMs = 0;
    bool runsLast = false;

    inline static std::atomic<bool> activity{false};

    JUCE_DECLARE_NON_COPYABLE(QMSharedTimer)
};

// juce::MultiTimer's interface on the shared timer: one member per timer id.
class QMSharedMultiTimer
{
public:
    QMSharedMultiTimer() = default;
    virtual ~QMSharedMultiTimer();

    virtual void timerCallback(int timerID) = 0;

    void startTimer(int timerID, int periodMs);
    void stopTimer(int timerID) noexcept;
    bool isTimerRunning(int timerID) const noexcept;
    int getTimerInterval(int timerID) const noexcept;

private:
    struct Member : QMSharedTimer
    {
        Member(QMSharedMultiTimer& o, int i) : owner(o), id(i) {}
        void timerCallback() override { owner.timerCallback(id); }
        QMSharedMultiTimer& owner;
        const int id;
    };
    Member* find(int timerID) const noexcept;

    std::vector<std::unique_ptr<Member>> members;

    JUCE_DECLARE_NON_COPYABLE(QMSharedMultiTimer)
};
