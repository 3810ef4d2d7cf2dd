#include "processor/MessageThreadHold.h"

namespace
{
class AnswerProbe : public juce::MessageManager::MessageBase
{
public:
    void messageCallback() override { answered.signal(); }

    juce::WaitableEvent answered{true};
};
} // namespace

MessageThreadHold::MessageThreadHold()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->currentThreadHasLockedMessageManager() || isDispatchingThread())
        return;
    if (messageThreadAnswers(answerLimitMs))
        lock.emplace();
}

bool MessageThreadHold::messageThreadAnswers(int limitMs)
{
    // The probe is counted: one left unanswered in the queue is freed whenever it is dispatched.
    const juce::ReferenceCountedObjectPtr<AnswerProbe> probe(new AnswerProbe());
    return probe->post() && probe->answered.wait(limitMs);
}
