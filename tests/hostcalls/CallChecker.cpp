/*
 * Judges the plug-in's calls into the host as they arrive and collects the failures as text,
 * without stopping the call. Two locks do different work: hostLock stands for a real host's lock
 * and is held for the length of a state call, while mutex guards the checker's own records for a
 * moment at a time. Edits, restarts and handler calls first pass hostLock, then take mutex for the
 * checks of thread, gesture and watched load. passHostLock and fail take mutex themselves, so they
 * must be called without it; checkThread, parameterText and refuseUnmadeEdit rely on the caller
 * holding it.
 */
#include "CallChecker.h"

#include "HostCalls.h"

#include <chrono>
#include <cmath>
#include <sstream>

namespace zezi::hostcalls
{
CallChecker::CallChecker() : uiThread(std::this_thread::get_id())
{
}

void CallChecker::nameParameter(std::uint32_t parameter, const std::string& name)
{
    const std::lock_guard<std::mutex> lock(mutex);
    names[parameter] = name;
}

std::string CallChecker::parameterText(std::uint32_t parameter) const
{
    // Parameter 7 named Cutoff reads 7 "Cutoff"; one without a name is just its number.
    const auto found = names.find(parameter);
    return std::to_string(parameter) + (found != names.end() ? " \"" + found->second + "\"" : "");
}

void CallChecker::setAudioThread(std::thread::id id)
{
    const std::lock_guard<std::mutex> lock(mutex);
    audioThread = id;
}

void CallChecker::setRunLoopGiven(bool given)
{
    const std::lock_guard<std::mutex> lock(mutex);
    runLoopGiven = given;
    // Without the host's run loop the plug-in serves its messages on a thread of its own, a new one each
    // time the host takes its run loop back.
    pluginThread = {};
}

// Sorts the calling thread into a role and counts the call under it, whether or not it failed.
// Until setAudioThread is called, audioThread is the empty id, which no running thread has, so
// nothing is taken for the audio thread.
std::string CallChecker::checkThread(const std::string& what)
{
    const auto here = std::this_thread::get_id();
    std::string role;
    if (here == uiThread)
        role = "UI";
    else if (here == audioThread)
    {
        role = "audio";
        failed.push_back(what + " arrived on the audio thread");
    }
    else
    {
        role = "plug-in";
        // With no run loop given, the first foreign thread to call becomes the plug-in's thread,
        // and later calls are held against it until setRunLoopGiven forgets it.
        if (runLoopGiven)
            failed.push_back(what + " arrived off the UI thread while the host's run loop was given");
        else if (pluginThread == std::thread::id())
            pluginThread = here;
        else if (pluginThread != here)
            failed.push_back(what + " arrived on a second thread of the plug-in's");
    }
    ++callsByRole[role];
    return role;
}

void CallChecker::enterStateCall(const std::string& what)
{
    // hostLock comes before mutex. Waiting for it with mutex held would block the leaveStateCall
    // that has to release it. The same thread must enter and leave, since a timed_mutex may be
    // unlocked only by its owner.
    hostLock.lock();
    const std::lock_guard<std::mutex> lock(mutex);
    stateCall = what;
    stateCallThread = std::this_thread::get_id();
}

void CallChecker::nameStateCall(const std::string& what)
{
    const std::lock_guard<std::mutex> lock(mutex);
    stateCall = what;
}

void CallChecker::leaveStateCall()
{
    {
        // The record is cleared while hostLock is still held; otherwise a state call entering on
        // another thread could have its fresh name wiped here.
        const std::lock_guard<std::mutex> lock(mutex);
        stateCall.clear();
        stateCallThread = {};
    }
    hostLock.unlock();
}

bool CallChecker::passHostLock(const std::string& what)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // This test has to come before the lock attempt: the thread already owns hostLock, and a
        // timed_mutex may not be taken twice by one thread.
        if (!stateCall.empty() && stateCallThread == std::this_thread::get_id())
        {
            failed.push_back(what + " from inside " + stateCall + ", where the host holds its lock");
            return false;
        }
    }
    // Taking the lock and letting it go at once shows that the call could get through. A call from
    // another thread waits here for the state call to end, up to waitLimitMs, which is 10 seconds.
    if (!hostLock.try_lock_for(std::chrono::milliseconds(waitLimitMs)))
    {
        fail(what + " waited on the host's lock for good");
        return true;
    }
    hostLock.unlock();
    return true;
}

void CallChecker::beginEdit(std::uint32_t parameter)
{
    // Uses the bare number because names is guarded by mutex, which is not held yet. The result is
    // not used: a call from inside a state call is recorded and then still checked and counted.
    passHostLock("beginEdit(" + std::to_string(parameter) + ")");
    const std::lock_guard<std::mutex> lock(mutex);
    checkThread("beginEdit(" + parameterText(parameter) + ")");
    refuseUnmadeEdit("beginEdit(" + parameterText(parameter) + ")");
    // insert reports false when the parameter is already in the set. The second begin still counts
    // as a gesture, but one endEdit closes both.
    if (!open.insert(parameter).second)
        failed.push_back("beginEdit(" + parameterText(parameter) + ") while its gesture is open");
    ++gestureCount;
}

void CallChecker::performEdit(std::uint32_t parameter, double value)
{
    passHostLock("performEdit(" + std::to_string(parameter) + ")");
    const std::lock_guard<std::mutex> lock(mutex);
    const auto what = "performEdit(" + parameterText(parameter) + ", " + std::to_string(value) + ")";
    checkThread(what);
    refuseUnmadeEdit(what);
    if (open.count(parameter) == 0)
        failed.push_back(what + " outside a gesture on that parameter");
    // NaN passes both range comparisons, so it needs the isfinite test.
    if (!std::isfinite(value) || value < 0.0 || value > 1.0)
        failed.push_back(what + ": not a normalised value");
    ++editCount;
}

void CallChecker::endEdit(std::uint32_t parameter)
{
    passHostLock("endEdit(" + std::to_string(parameter) + ")");
    const std::lock_guard<std::mutex> lock(mutex);
    checkThread("endEdit(" + parameterText(parameter) + ")");
    refuseUnmadeEdit("endEdit(" + parameterText(parameter) + ")");
    if (open.erase(parameter) == 0)
        failed.push_back("endEdit(" + parameterText(parameter) + ") without its beginEdit");
}

void CallChecker::restart(const std::string& what, bool latency)
{
    passHostLock(what);
    const std::lock_guard<std::mutex> lock(mutex);
    checkThread(what);
    if (latency)
        ++latencyCount;
}

void CallChecker::uiCall(const std::string& what)
{
    const std::lock_guard<std::mutex> lock(mutex);
    checkThread(what);
}

void CallChecker::handlerCall(const std::string& what)
{
    passHostLock(what);
    uiCall(what);
}

void CallChecker::dirty(bool state)
{
    // handlerCall takes and releases mutex itself, so it must finish before the lock below. A mark
    // of false goes through the thread check but is no edit.
    handlerCall("setDirty(" + std::string(state ? "true" : "false") + ")");
    if (!state)
        return;
    const std::lock_guard<std::mutex> lock(mutex);
    refuseUnmadeEdit("setDirty(true)");
}

void CallChecker::outputEdit(std::uint32_t parameter, double value)
{
    // No thread check here: these values come out of process(), and checkThread would fail them
    // for arriving on the audio thread.
    const std::lock_guard<std::mutex> lock(mutex);
    refuseUnmadeEdit("the value " + std::to_string(value) + " of parameter " + parameterText(parameter) +
                     " reported from process()");
}

void CallChecker::watchEditsAfter(const std::string& load)
{
    const std::lock_guard<std::mutex> lock(mutex);
    watchedLoad = load;
}

void CallChecker::stopWatchingEdits()
{
    const std::lock_guard<std::mutex> lock(mutex);
    watchedLoad.clear();
}

void CallChecker::refuseUnmadeEdit(const std::string& what)
{
    // The text doubles as the switch: while it is empty, nothing is watched.
    if (!watchedLoad.empty())
        failed.push_back(what + " after " + watchedLoad + ", which no user made");
}

void CallChecker::fail(const std::string& message)
{
    const std::lock_guard<std::mutex> lock(mutex);
    failed.push_back(message);
}

void CallChecker::expectNoOpenGesture(const std::string& when)
{
    const std::lock_guard<std::mutex> lock(mutex);
    // Reports the open gestures but leaves them in the set, so a second call would report them
    // again.
    for (const auto p : open)
        failed.push_back("the gesture on parameter " + parameterText(p) + " is still open " + when);
}

std::vector<std::string> CallChecker::failures() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return failed;
}

std::string CallChecker::threadSummary() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    std::ostringstream out;
    // The map sorts by role, capitals first, giving for example "12 on the UI thread, 3 on the
    // plug-in thread".
    for (const auto& [role, count] : callsByRole)
        out << (out.tellp() > 0 ? ", " : "") << count << " on the " << role << " thread";
    return out.str();
}
} // namespace zezi::hostcalls
