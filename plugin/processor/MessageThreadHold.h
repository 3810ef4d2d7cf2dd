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
class MessageThreadHold
{
public:
    MessageThreadHold()
    {
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating();
            mm != nullptr && !mm->currentThreadHasLockedMessageManager() && !isDispatchingThread())
            lock.emplace();
    }

    MessageThreadHold(const MessageThreadHold&) = delete;
    MessageThreadHold& operator=(const MessageThreadHold&) = delete;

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

    inline static std::atomic<juce::Thread::ThreadID> dispatcher{nullptr};
    std::optional<juce::MessageManagerLock> lock;
};
