/*
 * Takes the message manager's lock from another thread only after a posted probe has been
 * answered, so a parked message thread costs a bounded wait instead of a deadlock.
 */
#include "processor/MessageThreadHold.h"

namespace
{
class AnswerProbe : public juce::MessageManager::MessageBase
{
public:
    void messageCallback() override { answered.signal(); }

    // Manual reset: the signal stays set when the dispatch comes before the wait.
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
    return probe->post() && waitForMessageThread(probe->answered);
}

bool MessageThreadHold::waitForMessageThread(juce::WaitableEvent& event)
{
    for (int waited = 0;; waited += answerLimitMs)
    {
        if (event.wait(answerLimitMs))
            return true;
        // While busy, this allows 20 waits of 1500 ms, 30000 in all.
        if (busy.load() == 0 || waited + answerLimitMs >= busyLimitMs)
            return false;
    }
}
