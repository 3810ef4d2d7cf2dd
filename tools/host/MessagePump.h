#pragma once

namespace zezi::host
{
/** Runs the JUCE message loop of the calling (message) thread for a bounded time. */
class MessagePump
{
public:
    /** Dispatches the messages already waiting, at most a bounded number, without sleeping. */
    static void dispatchPending();

    /** Dispatches messages for the given time, sleeping while none are waiting. */
    static void runFor(int milliseconds);
};
} // namespace zezi::host
