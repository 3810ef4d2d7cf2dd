#include "MessagePump.h"

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own Linux message dispatch, the one its plug-in wrappers drive from a host's run loop.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace zezi::host
{
namespace
{
// Bounds one pump so that a message that keeps re-posting itself cannot stall a render.
constexpr int maxMessagesPerPump = 256;

bool onMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}
} // namespace

void MessagePump::dispatchPending()
{
    if (!onMessageThread())
        return;
    for (int i = 0; i < maxMessagesPerPump; ++i)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            break;
}

void MessagePump::runFor(int milliseconds)
{
    if (!onMessageThread())
    {
        juce::Thread::sleep(milliseconds);
        return;
    }
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        dispatchPending();
        juce::Thread::sleep(1);
    }
}
} // namespace zezi::host
