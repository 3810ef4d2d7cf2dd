#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

// A restore's second stage: a deep copy of the state element, rebuilt once. Whoever claims it first (the
// message's dispatch, or a save that cannot wait for it) rebuilds the rows from it. The completion event
// is signalled when the message is done with, handled or dropped, so a waiter never outlives a message
// that never runs.
struct QMPendingRestore
{
    explicit QMPendingRestore(const juce::XmlElement& element) : xml(element) {}

    // True for the first caller only.
    bool claim() noexcept { return !claimed.exchange(true); }

    const juce::XmlElement xml;
    juce::WaitableEvent completion{true};

private:
    std::atomic<bool> claimed{false};
};

// Carries a restore's second stage to the message thread.
class QMXMLMessage : public juce::Message
{
public:
    explicit QMXMLMessage(std::shared_ptr<QMPendingRestore> pending) : restore(std::move(pending)) {}

    ~QMXMLMessage() override { restore->completion.signal(); }

    QMPendingRestore& getRestore() const noexcept { return *restore; }

private:
    std::shared_ptr<QMPendingRestore> restore;
};
