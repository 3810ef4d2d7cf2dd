#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zezi::hostcalls
{
/** Keeps what a host expects of the calls a plug-in makes into it, and records every way they fall short.

    The host's own UI thread made the controller: edits and restarts must arrive there, never on the audio
    thread. Until the host has given the plug-in its run loop (with an editor's frame), a plug-in may only
    reach the host from a message thread of its own, so such calls are accepted on one other thread, but
    while the run loop is given they must come on the UI thread. An edit (perform) must fall between the
    begin and the end of a gesture on that parameter; gestures open at most once per parameter and all are
    closed when the host lets the plug-in go. Safe to call from any thread. */
class CallChecker
{
public:
    CallChecker();

    /** Names a parameter for the messages. */
    void nameParameter(std::uint32_t parameter, const std::string& name);
    void setAudioThread(std::thread::id id);
    void setRunLoopGiven(bool given);

    void beginEdit(std::uint32_t parameter);
    void performEdit(std::uint32_t parameter, double value);
    void endEdit(std::uint32_t parameter);
    /** A restart (VST3 restartComponent, VST 2 ioChanged or updateDisplay); `latency` when it announces a
        new latency. */
    void restart(const std::string& what, bool latency);
    /** Any other call into the host that must come on the UI thread (a resize of the editor). */
    void uiCall(const std::string& what);
    /** Another call of the component handler's (setDirty, a group edit): the host's lock guards it too. */
    void handlerCall(const std::string& what);
    /** The plug-in marks its state changed (VST3 setDirty). */
    void dirty(bool state);
    /** The plug-in reports a parameter's value back from a block it processed, as it does for changes made
        off its message thread: the host records it as an edit. */
    void outputEdit(std::uint32_t parameter, double value);

    /** From here until stopWatchingEdits, the plug-in takes in a state the host handed over (`load`) and its
        editor follows: an edit it reports meanwhile (a gesture, a value, a dirty mark) is one no user made,
        which a host records and takes for a change of the preset, and fails. */
    void watchEditsAfter(const std::string& load);
    void stopWatchingEdits();

    /** The host enters one of the plug-in's state calls on this thread holding a lock of its own, as some
       hosts do, which its handling of the plug-in's calls takes as well: a call back into the host from
       inside, on this thread, would hang such a host and fails; a call from another thread waits until the
       state call has returned. */
    void enterStateCall(const std::string& what);
    /** The host makes its next state call under the same lock. */
    void nameStateCall(const std::string& what);
    void leaveStateCall();

    /** Records a failure of the host's own checks. */
    void fail(const std::string& message);
    /** Fails when a gesture is still open. */
    void expectNoOpenGesture(const std::string& when);

    int edits() const { return editCount; }
    int gestures() const { return gestureCount; }
    int latencyRestarts() const { return latencyCount; }
    std::vector<std::string> failures() const;
    /** Each thread a call arrived on, by role ("UI", "audio", "plug-in"), with how many calls. */
    std::string threadSummary() const;

private:
    // Passes the host's lock as the host's handling of a call does; false when the call came from inside a
    // state call on its thread.
    bool passHostLock(const std::string& what);
    std::string checkThread(const std::string& what);
    std::string parameterText(std::uint32_t parameter) const;
    // Fails an edit while a load is watched; the caller holds the mutex.
    void refuseUnmadeEdit(const std::string& what);

    std::timed_mutex hostLock;
    std::string stateCall;
    std::thread::id stateCallThread;
    mutable std::mutex mutex;
    const std::thread::id uiThread;
    std::thread::id audioThread;
    std::thread::id pluginThread;
    bool runLoopGiven = false;
    std::string watchedLoad;
    std::set<std::uint32_t> open;
    std::map<std::uint32_t, std::string> names;
    std::vector<std::string> failed;
    std::map<std::string, int> callsByRole;
    std::atomic<int> editCount{0}, gestureCount{0}, latencyCount{0};
};
} // namespace zezi::hostcalls
