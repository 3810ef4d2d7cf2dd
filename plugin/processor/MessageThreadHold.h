#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <optional>

// Holds the message thread while a host thread builds, reads or tears down components; does nothing on
// the message thread itself (or a thread already holding it) and where no message manager exists.
//
// A host's run loop can dispatch the plug-in's messages on a thread JUCE does not count as its message
// thread (after editors come and go); a hold taken there would wait for itself. Message callbacks note
// their thread, and a hold on that thread does nothing: nothing else dispatches while it runs.
//
// A host may also park its own message thread while one of its workers calls in (JUCE's hosting does so
// for every state and prepare call), and once an editor has joined the host's run loop that parked thread
// is the plug-in's message thread too: a hold would wait for the worker that waits for it. So the hold
// first asks whether the message thread answers at all; a thread that stays silent for answerLimitMs is
// parked outside the plug-in's code, and the hold goes on without it. A message thread that is busy in
// the plug-in's own code (a restore rebuilding the rows) is not parked: the hold waits for it, up to
// busyLimitMs, since going on would read or notify components that thread is deleting.
class MessageThreadHold
{
public:
    static constexpr int answerLimitMs = 1500;
    static constexpr int busyLimitMs = 30000;

    // Marks the message thread busy in the plug-in's code for as long as it lives.
    class BusyScope
    {
    public:
        BusyScope() noexcept { busy.fetch_add(1); }
        ~BusyScope() { busy.fetch_sub(1); }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
    };

    MessageThreadHold();

    MessageThreadHold(const MessageThreadHold&) = delete;
    MessageThreadHold& operator=(const MessageThreadHold&) = delete;

    // True when this hold holds the message thread (false on it, or when it did not answer).
    bool isHolding() const noexcept { return lock.has_value(); }

    // Waits for an event the message thread signals, as long as that thread can be expected to: up to
    // answerLimitMs, and on while it is busy in the plug-in's code, up to busyLimitMs in all. False when
    // the event was not signalled.
    static bool waitForMessageThread(juce::WaitableEvent& event);

    // Called from message callbacks.
    static void noteDispatchingThread() noexcept
    {
        dispatcher.store(juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    }

private:
    static bool isDispatchingThread() noexcept
    {
        return dispatcher.load(std::memory_order_relaxed) == juce::Thread::getCurrentThreadId();
    }
    // Posts a message and waits for the message thread to dispatch it.
    static bool messageThreadAnswers();

    inline static std::atomic<juce::Thread::ThreadID> dispatcher{nullptr};
    inline static std::atomic<int> busy{0};
    std::optional<juce::MessageManagerLock> lock;
};
