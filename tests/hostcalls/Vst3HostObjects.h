/*
 * Gives a VST3 plug-in the host objects it calls into or reads from, and helps the host hold the
 * plug-in's own objects. The plug-in finds interfaces through queryInterface(), and since
 * references are not counted, whoever makes an object must keep it alive for as long as the
 * plug-in may use it. Calls on the handler and the frame are reported to a shared CallChecker;
 * parameter edits also queue up until takeEdits() collects them. Streams carry state in memory,
 * while parameter changes and events sit in fixed arrays that are refilled for each block.
 */
#pragma once

// The host's side of the VST3 interfaces: streams, the host application, the component handler that checks
// every call, the editor's frame with the host's run loop, and a block's parameter changes and events.
#include "AudioThread.h"
#include "CallChecker.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zezi::hostcalls::vst3
{
using namespace Steinberg;

// Host objects live as long as the session and are never freed through their reference counts.
#define ZEZI_HOST_OBJECT_REFS                                                                                \
    uint32 PLUGIN_API addRef() override                                                                      \
    {                                                                                                        \
        return 1;                                                                                            \
    }                                                                                                        \
    uint32 PLUGIN_API release() override                                                                     \
    {                                                                                                        \
        return 1;                                                                                            \
    }

// Keeps ASCII and turns every other UTF-16 unit into a question mark, so a character made of two
// units gives two. It stops at 128 units even when no zero is found.
inline std::string toUtf8(const Vst::String128 text)
{
    std::string out;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
        out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return out;
}

// Widens byte by byte, which is right for ASCII text. At most 127 units are copied, so the closing
// zero fits. The cast through unsigned char keeps bytes above 127 from being sign-extended.
inline void fromUtf8(const std::string& text, Vst::String128 out)
{
    std::size_t i = 0;
    for (; i < text.size() && i < 127; ++i)
        out[i] = static_cast<Vst::TChar>(static_cast<unsigned char>(text[i]));
    out[i] = 0;
}

// A growing byte buffer with one position shared by reading and writing. After a write the
// position is at the end of what was written, so a reader has to seek back first.
class MemoryStream : public IBStream
{
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<char> bytes) : data(std::move(bytes)) {}

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        *obj = FUnknownPrivate::iidEqual(iid, IBStream::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid)
                   ? this
                   : nullptr;
        return *obj != nullptr ? kResultOk : kNoInterface;
    }
    ZEZI_HOST_OBJECT_REFS

    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // Limits the read to what is left: with 10 bytes and the position at 8, a request for 4
        // gives 2. At or past the end it gives 0. The result is kResultOk either way, so the
        // caller learns of a short read from numBytesRead.
        const auto n = std::clamp<int64>(static_cast<int64>(data.size()) - position, 0, numBytes);
        std::memcpy(buffer, data.data() + position, static_cast<std::size_t>(n));
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<int32>(n);
        return kResultOk;
    }
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;
        // Grows the buffer but does not shrink it: writing 4 bytes at position 8 of 10 makes it
        // 12, while a write inside it leaves the rest alone. A gap left by seeking past the end is
        // filled with zeros.
        if (static_cast<std::size_t>(position + numBytes) > data.size())
            data.resize(static_cast<std::size_t>(position + numBytes));
        std::memcpy(data.data() + position, buffer, static_cast<std::size_t>(numBytes));
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override
    {
        // A mode other than the first two counts from the end.
        const auto base = mode == kIBSeekSet   ? 0
                          : mode == kIBSeekCur ? position
                                               : static_cast<int64>(data.size());
        // A target before the start is refused and the position kept. One past the end is
        // accepted; reads there give nothing and a write extends the data.
        if (base + pos < 0)
            return kInvalidArgument;
        position = base + pos;
        if (result != nullptr)
            *result = position;
        return kResultOk;
    }
    tresult PLUGIN_API tell(int64* pos) override
    {
        *pos = position;
        return kResultOk;
    }

    // Public so that the host can take the written bytes without reading them back through the
    // interface.
    std::vector<char> data;

private:
    int64 position = 0;
};

class HostApplication : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        *obj = FUnknownPrivate::iidEqual(iid, Vst::IHostApplication::iid) ||
                       FUnknownPrivate::iidEqual(iid, FUnknown::iid)
                   ? this
                   : nullptr;
        return *obj != nullptr ? kResultOk : kNoInterface;
    }
    ZEZI_HOST_OBJECT_REFS
    tresult PLUGIN_API getName(Vst::String128 name) override
    {
        fromUtf8("ZEZI host calls", name);
        return kResultOk;
    }
    // This host makes no objects for the plug-in, such as messages. Clearing the pointer keeps the
    // caller from using a stale one.
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
};

// The plug-in's calls back into the host, all checked.
class ComponentHandler : public Vst::IComponentHandler, public Vst::IComponentHandler2
{
public:
    explicit ComponentHandler(CallChecker& c) : checker(c) {}

    // Both bases derive from FUnknown, so each interface needs the cast to its own base to get the
    // right address. FUnknown is answered with the first base, which gives the object one fixed
    // identity.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        *obj = nullptr;
        if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler::iid) ||
            FUnknownPrivate::iidEqual(iid, FUnknown::iid))
            *obj = static_cast<Vst::IComponentHandler*>(this);
        else if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler2::iid))
            *obj = static_cast<Vst::IComponentHandler2*>(this);
        return *obj != nullptr ? kResultOk : kNoInterface;
    }
    ZEZI_HOST_OBJECT_REFS

    tresult PLUGIN_API beginEdit(Vst::ParamID id) override
    {
        checker.beginEdit(id);
        return kResultOk;
    }
    tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue value) override
    {
        // Checked before the lock is taken, so the mutex covers just the list and is not held
        // during the checker's work.
        checker.performEdit(id, value);
        const std::lock_guard<std::mutex> lock(mutex);
        edited.emplace_back(id, value);
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(Vst::ParamID id) override
    {
        checker.endEdit(id);
        return kResultOk;
    }
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        // The flags are bits and one call may carry several: with both the latency and the value
        // bit set, both counts below go up.
        const bool latency = (flags & Vst::kLatencyChanged) != 0;
        checker.restart("restartComponent(" + std::to_string(flags) + ")", latency);
        if (latency)
            latencyRestarts.fetch_add(1);
        if ((flags & Vst::kParamValuesChanged) != 0)
        {
            valueRestarts.fetch_add(1);
            if (std::this_thread::get_id() != uiThread)
                valueRestartsOffUi.fetch_add(1);
        }
        return kResultOk;
    }
    tresult PLUGIN_API setDirty(TBool state) override
    {
        checker.dirty(state != 0);
        return kResultOk;
    }
    tresult PLUGIN_API requestOpenEditor(FIDString) override
    {
        // Recorded but declined, since this host opens editors itself.
        checker.handlerCall("requestOpenEditor");
        return kResultFalse;
    }
    tresult PLUGIN_API startGroupEdit() override
    {
        // Group edits are accepted and recorded; the edits inside them queue up like others.
        checker.handlerCall("startGroupEdit");
        return kResultOk;
    }
    tresult PLUGIN_API finishGroupEdit() override
    {
        checker.handlerCall("finishGroupEdit");
        return kResultOk;
    }

    // The edits the plug-in sent, for the host to hand on to the processor as a host does.
    std::vector<std::pair<Vst::ParamID, double>> takeEdits()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Empties the list in the same locked step, so each edit is handed on once and one
        // arriving meanwhile waits for the next call.
        return std::exchange(edited, {});
    }

    // Atomic because the plug-in may restart from one thread while the host reads the count on
    // another.
    std::atomic<int> latencyRestarts{0};
    // Restarts that ask the host to read the parameters' values again, and those of them that came on
    // another thread than the UI thread (which makes the handler).
    std::atomic<int> valueRestarts{0};
    std::atomic<int> valueRestartsOffUi{0};

private:
    CallChecker& checker;
    const std::thread::id uiThread = std::this_thread::get_id();
    // Guards edited, which performEdit() fills and takeEdits() empties, possibly on different
    // threads.
    std::mutex mutex;
    std::vector<std::pair<Vst::ParamID, double>> edited;
};

// The editor's frame, offering the host's run loop: the plug-in's descriptors and timers are served on the
// UI thread while pump() runs.
class PlugFrame : public IPlugFrame, public Linux::IRunLoop
{
public:
    explicit PlugFrame(CallChecker& c) : checker(c) {}

    // Offers the run loop next to the frame, which is where a Linux editor looks for it. The casts
    // pick the right base, as in the component handler.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        *obj = nullptr;
        if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
            *obj = static_cast<IPlugFrame*>(this);
        else if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
            *obj = static_cast<Linux::IRunLoop*>(this);
        return *obj != nullptr ? kResultOk : kNoInterface;
    }
    ZEZI_HOST_OBJECT_REFS

    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override
    {
        checker.uiCall("resizeView");
        // Calls back into the view before returning and passes on its answer. The host's window
        // itself is not resized here.
        return view != nullptr && newSize != nullptr ? view->onSize(newSize) : kInvalidArgument;
    }

    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        checker.uiCall("registerEventHandler");
        // One handler may be registered for several descriptors, each with its own entry;
        // unregistering the handler removes them all.
        handlers.emplace_back(handler, fd);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        checker.uiCall("unregisterEventHandler");
        handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                      [&](const auto& h) { return h.first == handler; }),
                       handlers.end());
        return kResultOk;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        checker.uiCall("registerTimer");
        // An interval of 0 is raised to 1 ms, as it would otherwise be due at every check.
        // Counting starts now, so the first call comes one interval after registration.
        timers.push_back({handler, std::chrono::milliseconds(std::max<Linux::TimerInterval>(ms, 1)), now()});
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        checker.uiCall("unregisterTimer");
        timers.erase(
            std::remove_if(timers.begin(), timers.end(), [&](const auto& t) { return t.handler == handler; }),
            timers.end());
        return kResultOk;
    }

    // Serves the plug-in's descriptors and timers for this long.
    void pump(int ms)
    {
        const auto end = now() + std::chrono::milliseconds(ms);
        while (now() < end)
        {
            // Rebuilt every round because callbacks may add or remove handlers. The short poll
            // timeout below makes sure timers are looked at about every 5 ms even when no
            // descriptor is ready.
            std::vector<pollfd> fds;
            for (const auto& h : handlers)
                fds.push_back({h.second, POLLIN, 0});
            ::poll(fds.data(), fds.size(), 5);
            const auto ready = handlers; // a handler may unregister itself
            // Entry i of both lists is the same registration, as both were made from handlers
            // before a callback ran. Hang-ups and errors are passed on too, so the plug-in can
            // notice a closed descriptor.
            for (std::size_t i = 0; i < fds.size() && i < ready.size(); ++i)
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                    ready[i].first->onFDIsSet(ready[i].second);
            // Iterated as a copy, since onTimer() may register or remove timers and so invalidate
            // a loop over the real list.
            const auto due = timers;
            for (auto& t : due)
                if (now() - t.last >= t.interval)
                {
                    // The new time goes into the real list, as the copy is thrown away. It is set
                    // before the callback, which may unregister the timer. Missed intervals are
                    // not made up: a 10 ms timer served after 35 ms runs once.
                    for (auto& own : timers)
                        if (own.handler == t.handler)
                            own.last = now();
                    t.handler->onTimer();
                }
        }
    }

    // True when nothing is registered, which after an editor has closed shows that it cleaned up.
    bool empty() const { return handlers.empty() && timers.empty(); }

private:
    using Clock = std::chrono::steady_clock;
    static Clock::time_point now() { return Clock::now(); }

    struct Timer
    {
        Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        Clock::time_point last;
    };
    CallChecker& checker;
    std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> handlers;
    std::vector<Timer> timers;
};

// The queue of one parameter, reduced to a single value at the start of the block.
class ParamQueue : public Vst::IParamValueQueue
{
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        *obj = FUnknownPrivate::iidEqual(iid, Vst::IParamValueQueue::iid) ? this : nullptr;
        return *obj != nullptr ? kResultOk : kNoInterface;
    }
    ZEZI_HOST_OBJECT_REFS
    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return 1; }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, Vst::ParamValue& v) override
    {
        if (index != 0)
            return kInvalidArgument;
        offset = 0;
        v = value;
        return kResultOk;
    }
    // Replaces the value and drops the offset, so of several points the last one added remains.
    tresult PLUGIN_API addPoint(int32, Vst::ParamValue v, int32& index) override
    {
        value = v;
        index = 0;
        return kResultOk;
    }

    Vst::ParamID id = 0;
    double value = 0.0;
};

// The changes of one block, the host's or those the plug-in reports back from it: at most one point per
// parameter, at the block's start.
class ParameterChanges : public Vst::IParameterChanges
{
public:
    // Fixed, so that filling the list for a block allocates no memory.
    static constexpr int capacity = 32;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        *obj = FUnknownPrivate::iidEqual(iid, Vst::IParameterChanges::iid) ? this : nullptr;
        return *obj != nullptr ? kResultOk : kNoInterface;
    }
    ZEZI_HOST_OBJECT_REFS
    int32 PLUGIN_API getParameterCount() override { return count; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        return index >= 0 && index < count ? &queues[index] : nullptr;
    }
    // Lets the plug-in report a change: the entry starts at 0.0 and gets its value through the
    // returned queue's addPoint(). With all 32 entries taken the answer is null and index is left
    // as it was.
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override
    {
        if (!add(id, 0.0))
            return nullptr;
        index = count - 1;
        return &queues[index];
    }

    // Returns false when the list is full, and the change is then not stored.
    bool add(Vst::ParamID id, double value)
    {
        if (count == capacity)
            return false;
        queues[count].id = id;
        queues[count].value = value;
        ++count;
        return true;
    }
    // Resets just the count; the old entries stay in place and are overwritten by the next add().
    void clear() { count = 0; }

private:
    ParamQueue queues[capacity];
    int32 count = 0;
};

// The notes of one block on their way into the plug-in. They are set by the host, and events the
// plug-in tries to add are refused.
class EventList : public Vst::IEventList
{
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        *obj = FUnknownPrivate::iidEqual(iid, Vst::IEventList::iid) ? this : nullptr;
        return *obj != nullptr ? kResultOk : kNoInterface;
    }
    ZEZI_HOST_OBJECT_REFS
    int32 PLUGIN_API getEventCount() override { return count; }
    tresult PLUGIN_API getEvent(int32 index, Vst::Event& e) override
    {
        if (index < 0 || index >= count)
            return kInvalidArgument;
        e = events[index];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent(Vst::Event&) override { return kResultFalse; }

    // Replaces the previous block's events. Notes beyond the eighth are dropped.
    void set(const std::vector<NoteEvent>& notes)
    {
        count = 0;
        for (const auto& n : notes)
        {
            if (count == 8)
                break;
            auto& e = events[count++];
            // Clears what the previous block left, since the event data is a union whose valid
            // member is chosen by type.
            e = {};
            e.sampleOffset = n.offset;
            if (n.on)
            {
                e.type = Vst::Event::kNoteOnEvent;
                // Channel, pitch, tuning, velocity, length and note ID; -1 means the note has no
                // ID, so its note-off is matched by channel and pitch.
                e.noteOn = {0, static_cast<int16>(n.pitch), 0.0f, 0.8f, 0, -1};
            }
            else
            {
                e.type = Vst::Event::kNoteOffEvent;
                // The fields are ordered differently from a note-on: velocity and note ID come
                // before the tuning.
                e.noteOff = {0, static_cast<int16>(n.pitch), 0.0f, -1, 0.0f};
            }
        }
    }

private:
    Vst::Event events[8];
    int32 count = 0;
};

// Asks an object for another of its interfaces; null when there is no object or it lacks the
// interface. By the interface's rules a successful query adds a reference, which the caller has to
// release, for example by putting the result into an Owned.
template <typename T> T* queryFrom(FUnknown* from)
{
    void* obj = nullptr;
    return from != nullptr && from->queryInterface(T::iid, &obj) == kResultOk ? static_cast<T*>(obj)
                                                                              : nullptr;
}

// Gives back one reference where unique_ptr would delete, because the plug-in's objects free
// themselves when their count runs out.
struct Released
{
    void operator()(FUnknown* u) const
    {
        if (u != nullptr)
            u->release();
    }
};
// Takes over a reference the host already holds without adding one, so a pointer that was merely
// borrowed must not be put in here.
template <typename T> using Owned = std::unique_ptr<T, Released>;
} // namespace zezi::hostcalls::vst3
