#pragma once

#include <juce_events/juce_events.h>

#include <memory>

// Carries a deep copy of a state element to the message thread, where the processor rebuilds the rows
// from it. A thread that waits for the rebuild holds the completion event: it is signalled when the
// message is done with, handled or dropped, so a waiter never outlives a message that never runs.
class QMXMLMessage : public juce::Message
{
public:
    explicit QMXMLMessage(const juce::XmlElement& element)
        : xml(std::make_unique<juce::XmlElement>(element)),
          completion(std::make_shared<juce::WaitableEvent>(true))
    {
    }

    ~QMXMLMessage() override { completion->signal(); }

    const juce::XmlElement& getXml() const noexcept { return *xml; }
    std::shared_ptr<juce::WaitableEvent> getCompletion() const { return completion; }

private:
    std::unique_ptr<juce::XmlElement> xml;
    std::shared_ptr<juce::WaitableEvent> completion;
};
