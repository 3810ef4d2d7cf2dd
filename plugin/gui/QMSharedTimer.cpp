/*
 * Serves many periodic callbacks from one juce::Timer. Members enter the driver's list when
 * constructed; startTimer sets a period and a countdown and wakes the driver, whose runTick counts
 * down, calls the members that are due and then picks the next interval. The list, the countdowns
 * and the driver itself are shared under one lock. While runTick walks the list, removing a
 * member, stopping the timer and deleting the driver are held back until the walk is over.
 */
#include "gui/QMSharedTimer.h"

#include <algorithm>
#include <memory>
#include <vector>

// Made by the first member and deleted with the last. The lock guards the list and the countdowns; it is
// let go while a member's callback runs, as juce::Timer's own list is.
struct QMSharedTimerDriver : juce::Timer
{
    void timerCallback() override { runTick(); }

    void runTick();
    void startIfStopped();
    void stopIfIdle();

    std::vector<QMSharedTimer*> members;
    int intervalMs = QMSharedTimer::tickMs;
    int quietTicks = 0;
    // Set while runTick goes through the list: entries may then be appended or nulled, but not
    // erased, and the driver must not be deleted.
    bool walking = false;
};

namespace
{
juce::CriticalSection& lock()
{
    // A local static is built on first use, so a member constructed during static initialisation
    // finds the lock ready.
    static juce::CriticalSection l;
    return l;
}

std::unique_ptr<QMSharedTimerDriver> driver;

void deleteDriverIfUnused()
{
    // Call with the lock held.
    if (driver != nullptr && !driver->walking && driver->members.empty())
        driver.reset();
}
} // namespace

void QMSharedTimerDriver::runTick()
{
    const juce::ScopedLock held(lock());
    walking = true;
    // By index, and a member gone meanwhile leaves a hole: the list may change while a callback runs.
    for (const bool lastPass : {false, true})
        for (size_t i = 0; i < members.size(); ++i)
        {
            auto* member = members[i];
            const int period = member != nullptr ? member->periodMs.load(std::memory_order_relaxed) : 0;
            if (period <= 0 || member->runsLast != lastPass)
                continue;
            // The countdown falls by whole ticks: a period of 50 at 30 ms goes 50, 20, -10 and so
            // fires on the second tick. The overshoot is not carried into the next period.
            member->countdownMs -= intervalMs;
            if (member->countdownMs > 0)
                continue;
            // Reloaded before the callback, so a startTimer made inside it has the last word. The
            // member is not touched afterwards, since it may have deleted itself.
            member->countdownMs = period;
            const juce::ScopedUnlock released(lock());
            member->timerCallback();
        }
    walking = false;
    members.erase(std::remove(members.begin(), members.end(), nullptr), members.end());

    // What the members noted during the tick counts for it, as does what other threads noted before.
    quietTicks = QMSharedTimer::activity.exchange(false, std::memory_order_relaxed) ? 0 : quietTicks + 1;
    // The tenth quiet tick in a row switches to the slow interval; a single tick that finds
    // activity switches back.
    const int wanted =
        quietTicks >= QMSharedTimer::restAfterTicks ? QMSharedTimer::restingTickMs : QMSharedTimer::tickMs;
    if (wanted != intervalMs)
    {
        intervalMs = wanted;
        // tick() can get here with the timer stopped, and a new interval must not start it.
        if (isTimerRunning())
            startTimer(intervalMs);
    }
    // Stops made during the walk left the timer running, so the check is made up for here.
    stopIfIdle();
    if (members.empty())
    {
        // The last member went during the tick: nothing touches this object after its callback.
        stopTimer();
        // This may delete the driver, so no field may be used after it. The lock lives outside the
        // driver and can still be released.
        deleteDriverIfUnused();
    }
}

void QMSharedTimerDriver::startIfStopped()
{
    // A driver already running keeps its interval and its quiet count, so starting a member does
    // not end a rest.
    if (isTimerRunning())
        return;
    quietTicks = 0;
    intervalMs = QMSharedTimer::tickMs;
    startTimer(intervalMs);
}

void QMSharedTimerDriver::stopIfIdle()
{
    const bool anyRunning =
        std::any_of(members.begin(), members.end(),
                    [](const QMSharedTimer* m) { return m != nullptr && m->isTimerRunning(); });
    if (!anyRunning)
        stopTimer();
}

QMSharedTimer::QMSharedTimer()
{
    const juce::ScopedLock held(lock());
    if (driver == nullptr)
        driver = std::make_unique<QMSharedTimerDriver>();
    driver->members.push_back(this);
}

QMSharedTimer::~QMSharedTimer()
{
    const juce::ScopedLock held(lock());
    periodMs.store(0, std::memory_order_relaxed);
    auto& members = driver->members;
    // Erasing during the walk would shift the later members down: with A, B, C and B's callback
    // running, losing A would move C to an index already passed and skip it. A null keeps the
    // places.
    if (driver->walking)
        std::replace(members.begin(), members.end(), this, static_cast<QMSharedTimer*>(nullptr));
    else
        members.erase(std::remove(members.begin(), members.end(), this), members.end());
    if (members.empty() && !driver->walking)
        driver->stopTimer();
    deleteDriverIfUnused();
}

void QMSharedTimer::startTimer(int period) noexcept
{
    const juce::ScopedLock held(lock());
    // A stored period of 0 means stopped, so the smallest real period is 1.
    const int p = juce::jmax(1, period);
    countdownMs = p;
    periodMs.store(p, std::memory_order_relaxed);
    driver->startIfStopped();
}

void QMSharedTimer::stopTimer() noexcept
{
    const juce::ScopedLock held(lock());
    periodMs.store(0, std::memory_order_relaxed);
    // During a walk another callback may still start a member, so runTick decides at its end.
    if (!driver->walking)
        driver->stopIfIdle();
}

void QMSharedTimer::tick()
{
    if (driver != nullptr)
        driver->runTick();
}

bool QMSharedTimer::isResting()
{
    const juce::ScopedLock held(lock());
    return driver != nullptr && driver->intervalMs == restingTickMs;
}

QMSharedMultiTimer::~QMSharedMultiTimer()
{
    for (auto& m : members)
        m->stopTimer();
}

QMSharedMultiTimer::Member* QMSharedMultiTimer::find(int timerID) const noexcept
{
    for (auto& m : members)
        if (m->id == timerID)
            return m.get();
    return nullptr;
}

void QMSharedMultiTimer::startTimer(int timerID, int periodMs)
{
    auto* member = find(timerID);
    // The driver's list holds raw pointers to members, so each Member is allocated on its own and
    // stays put when this vector grows. A stopped id keeps its member for the next start.
    if (member == nullptr)
        member = members.emplace_back(std::make_unique<Member>(*this, timerID)).get();
    member->startTimer(periodMs);
}

void QMSharedMultiTimer::stopTimer(int timerID) noexcept
{
    if (auto* member = find(timerID))
        member->stopTimer();
}

bool QMSharedMultiTimer::isTimerRunning(int timerID) const noexcept
{
    const auto* member = find(timerID);
    return member != nullptr && member->isTimerRunning();
}

int QMSharedMultiTimer::getTimerInterval(int timerID) const noexcept
{
    const auto* member = find(timerID);
    return member != nullptr ? member->getTimerInterval() : 0;
}
