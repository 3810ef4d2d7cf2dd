#pragma once

#include <juce_events/juce_events.h>

#include <optional>

// Holds the message thread while a host thread builds, reads or tears down components; does nothing on
// the message thread itself (or a thread already holding it) and where no message manager exists.
class MessageThreadHold
{
public:
    MessageThreadHold()
    {
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating();
            mm != nullptr && !mm->currentThreadHasLockedMessageManager())
            lock.emplace();
    }

    MessageThreadHold(const MessageThreadHold&) = delete;
    MessageThreadHold& operator=(const MessageThreadHold&) = delete;

private:
    std::optional<juce::MessageManagerLock> lock;
};
