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
    if (messageThreadAnswers())
        lock.emplace();
}

bool MessageThreadHold::messageThreadAnswers()
{
    // The probe is counted: one left unanswered in the queue is freed whenever it is dispatched.
    const juce::ReferenceCountedObjectPtr<AnswerProbe> probe(new AnswerProbe());
    if (!probe->post())
        return false;
    for (int waited = 0;; waited += answerLimitMs)
    {
        if (probe->answered.wait(answerLimitMs))
            return true;
        if (busy.load() == 0 || waited + answerLimitMs >= busyLimitMs)
            return false;
    }
}
