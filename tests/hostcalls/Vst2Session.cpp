// A VST 2 host as hosts without a plug-in framework call: the UI thread (the one that runs this) opens the
// effect, queries its parameters, writes and reads chunks (handing over presets holding a lock of its own,
// with no editor open and while the editor shows), opens the editor into its own window and idles it,
// resumes, switches to offline processing and back and closes, while an audio thread processes. Every call
// the plug-in makes into the host goes through the CallChecker.
#include "AudioThread.h"
#include "CallChecker.h"
#include "EmbedWindow.h"
#include "HostCalls.h"
#include "StateText.h"
#include "e2e/PointerClick.h"

#include <pluginterfaces/fst/aeffectx.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zezi::hostcalls
{
namespace
{
// Host opcodes the interface headers leave without their numbers.
constexpr int hostIoChanged = 13;
constexpr int hostUpdateDisplay = 42;
// The headers mark the opcodes they do not know with numbers from here on; no host understands them.
constexpr int firstUnknownOpcode = 100000;
// Plug-in opcodes by the numbers hosts send, which the headers leave unknown.
constexpr int effectSetBypass = 44;
constexpr int effectGetNumMidiInputChannels = 78;

// The events of one block: room for the two a block of the audio thread carries.
struct BlockEvents
{
    // The effect receives this struct's address with effProcessEvents and reads it as the
    // interface's event list, so the order and types of the fields must stay as they are.
    int numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];
};

// One hosted effect from loading to closing. The constructor loads the module and makes the
// effect, run() plays the whole session on the calling thread, and the destructor closes both.
// Failures during the session go to the checker, while a module that cannot be loaded or makes no
// effect throws.
class Vst2Session
{
public:
    Vst2Session(const std::filesystem::path& module, std::vector<Preset> presetsToLoad)
        : presets(std::move(presetsToLoad))
    {
        // RTLD_NOW resolves the module's symbols here, so a missing one fails the load instead of
        // a later call. RTLD_LOCAL keeps its symbols out of the lookup for other libraries.
        library = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            throw std::runtime_error(std::string("cannot load ") + module.string() + ": " + ::dlerror());
        using Main = AEffect* (*)(audioMasterCallback);
        auto* main = reinterpret_cast<Main>(::dlsym(library, "VSTPluginMain"));
        if (main == nullptr)
            throw std::runtime_error("the module has no VSTPluginMain");
        // Must come before the entry point runs: a plug-in may call the host while it is being
        // made, and hostCallback() answers 0 as long as there is no current session.
        current = this;
        effect = main(&Vst2Session::hostCallback);
        // Checked before one of the effect's function pointers is used.
        if (effect == nullptr || effect->magic != 0x56737450)
            throw std::runtime_error("the module made no effect");
    }

    ~Vst2Session()
    {
        // The effect closes while its code is still loaded and while current is still set, so that
        // calls it makes into the host during effClose are answered and checked.
        if (effect != nullptr)
            dispatch(effClose);
        if (library != nullptr)
            ::dlclose(library);
        current = nullptr;
    }

    // The order matters. The rate and block size are set before the effect resumes, the parameters
    // are queried before the steps that use the automatable ones, and the audio thread runs from
    // resume() to suspend(), so everything in between happens while blocks are processed.
    int run()
    {
        dispatch(effOpen);
        dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
        dispatch(effSetBlockSize, 0, blockSize);
        queryParameters();
        resume(false);
        // Leaves the chunk with 2x quality offline and 1x online, the difference in latency that
        // switchToOfflineAndBack() relies on later.
        restoreChunk();
        answerHostOpcodes();
        editFromTheHost();
        loadPresets("with no editor open", [this](int ms) { wait(ms); });
        openEditorAndDrag();
        switchToOfflineAndBack();
        suspend();
        checker.expectNoOpenGesture("after the plug-in was let go");
        return report(checker, "VST 2", latencyAnnouncements.load());
    }

private:
    VstIntPtr dispatch(int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    // The interface takes a plain function pointer with no user data, so the session is found
    // through the static current.
    static VstIntPtr hostCallback(AEffect* fx, int opcode, int index, VstIntPtr value, void* ptr, float opt)
    {
        auto* self = current;
        if (self == nullptr)
            return 0;
        return self->answer(fx, opcode, index, value, ptr, opt);
    }

    // Runs on whichever thread the plug-in calls from, so what it shares with the UI thread is
    // atomic or belongs to the checker. It returns 1 for a notification it has taken and 0 for an
    // opcode it does not serve.
    VstIntPtr answer(AEffect* fx, int opcode, int index, VstIntPtr, void* ptr, float opt)
    {
        switch (opcode)
        {
        case audioMasterVersion:
            return kVstVersion;
        case audioMasterBeginEdit:
            checker.beginEdit(static_cast<std::uint32_t>(index));
            return 1;
        case audioMasterAutomate:
            checker.performEdit(static_cast<std::uint32_t>(index), opt);
            return 1;
        case audioMasterEndEdit:
            checker.endEdit(static_cast<std::uint32_t>(index));
            return 1;
        case hostIoChanged:
            // The second argument marks the call as a latency change, which a display update is
            // not.
            checker.restart("audioMasterIOChanged", true);
            if (fx != nullptr)
                announcedLatency = fx->initialDelay;
            // Counted after the latency is stored, so a thread that sees the new count also reads
            // the latency that came with it.
            latencyAnnouncements.fetch_add(1);
            return 1;
        case hostUpdateDisplay:
            checker.restart("audioMasterUpdateDisplay", false);
            return 1;
        case audioMasterSizeWindow:
            checker.uiCall("audioMasterSizeWindow");
            return 1;
        case audioMasterGetSampleRate:
            return static_cast<VstIntPtr>(sampleRate);
        case audioMasterGetBlockSize:
            return blockSize;
        case audioMasterGetCurrentProcessLevel:
            // resume() sets this mode before it switches the effect on, so a plug-in that asks
            // while resuming gets the new one.
            return offline ? kVstProcessLevelOffline : kVstProcessLevelRealtime;
        case audioMasterGetTime:
            // Time is given to the audio thread alone; another caller gets a null pointer. That
            // keeps the single timeInfo, whose address is handed out, from being written by two
            // threads.
            if (std::this_thread::get_id() != audio.threadId())
                return 0;
            timeInfo.sampleRate = sampleRate;
            timeInfo.tempo = 120.0;
            timeInfo.flags = kVstTempoValid;
            return reinterpret_cast<VstIntPtr>(&timeInfo);
        case audioMasterGetProductString:
            if (ptr != nullptr)
                std::strcpy(static_cast<char*>(ptr), "ZEZI host calls");
            return 1;
        default:
            // Opcodes below the limit that this host does not serve just get 0, the usual answer
            // for something unsupported.
            if (opcode >= firstUnknownOpcode)
                checker.fail("the plug-in called the host with opcode " + std::to_string(opcode) +
                             ", a number no host knows");
            return 0;
        }
    }

    // Checks what each parameter says about itself and collects the first eight that can be
    // automated, which the later host edits use.
    void queryParameters()
    {
        if (effect->numParams <= 0)
            checker.fail("the effect has no parameters");
        for (int i = 0; i < effect->numParams; ++i)
        {
            // Zeroed for each parameter, so a text the effect does not fill in reads as empty and
            // not as the previous parameter's.
            char name[256] = {}, display[256] = {}, label[256] = {};
            dispatch(effGetParamName, i, 0, name);
            dispatch(effGetParamDisplay, i, 0, display);
            dispatch(effGetParamLabel, i, 0, label);
            checker.nameParameter(static_cast<std::uint32_t>(i), name);
            const auto value = effect->getParameter(effect, i);
            // Written as a negated range so that NaN, for which both comparisons are false, fails
            // too.
            if (!(value >= 0.0f && value <= 1.0f))
                checker.fail(std::string("parameter ") + name + " reads " + std::to_string(value));
            if (name[0] == '\0')
                checker.fail("parameter " + std::to_string(i) + " has no name");
            // The question comes before the size test, so the effect is asked about every
            // parameter even when the list is full.
            if (dispatch(effCanBeAutomated, i) != 0 && automatable.size() < 8)
                automatable.push_back(i);
        }
        if (automatable.empty())
            checker.fail("no parameter can be automated");
    }

    void resume(bool offlineProcessing)
    {
        // Set before effMainsChanged, because the plug-in may ask for the process level while it
        // is being switched on.
        offline = offlineProcessing;
        dispatch(effMainsChanged, 0, 1);
        dispatch(effStartProcess);
        audio.start([this](const Block& b) { process(b); });
        checker.setAudioThread(audio.threadId());
    }

    void suspend()
    {
        // The audio thread stops first, so that no block is requested from an effect that has been
        // told to stop. This is resume() in reverse.
        audio.stop();
        dispatch(effStopProcess);
        dispatch(effMainsChanged, 0, 0);
    }

    // One block on the audio thread: notes in, audio out, then the checks. Events and buffers are
    // on the stack, so this function itself allocates nothing for them.
    void process(const Block& block)
    {
        VstMidiEvent midi[2] = {};
        BlockEvents list{0, 0, {}};
        for (const auto& n : block.notes)
        {
            // The arrays hold two events; further notes of the block are dropped.
            if (list.numEvents == 2)
                break;
            auto& e = midi[list.numEvents];
            e.type = kVstMidiType;
            e.byteSize = sizeof(VstMidiEvent);
            e.deltaFrames = n.offset;
            // A note-on or note-off status byte on the first MIDI channel. A note-on of pitch 60
            // becomes 0x90, 60, 100 and its note-off 0x80, 60, 0.
            e.midiData[0] = static_cast<unsigned char>(n.on ? 0x90 : 0x80);
            e.midiData[1] = static_cast<unsigned char>(n.pitch);
            e.midiData[2] = static_cast<unsigned char>(n.on ? 100 : 0);
            // The list points into midi, which therefore has to outlive both the event call and
            // the processing of the block.
            list.events[list.numEvents++] = reinterpret_cast<VstEvent*>(&e);
        }
        // Events go in before the block they belong to; their deltaFrames count from its first
        // sample.
        if (list.numEvents > 0)
            dispatch(effProcessEvents, 0, 0, &list);
        float left[blockSize], right[blockSize];
        float* outputs[] = {left, right};
        float silence[blockSize] = {};
        float* inputs[] = {silence, silence};
        effect->processReplacing(effect, inputs, outputs, blockSize);
        checkOutput(checker, left, right, blockSize);
        // Starts from the stored peak, so the value grows from block to block until peakOver()
        // sets it back to zero.
        float blockPeak = peak.load(std::memory_order_relaxed);
        for (int i = 0; i < blockSize; ++i)
            blockPeak = std::max({blockPeak, std::abs(left[i]), std::abs(right[i])});
        peak.store(blockPeak, std::memory_order_relaxed);
    }

    std::vector<char> chunk()
    {
        void* data = nullptr;
        const auto size = dispatch(effGetChunk, 0, 0, &data);
        if (data == nullptr || size <= 0)
            return {};
        // Copied because the memory belongs to the effect, which may reuse it at the next request.
        return {static_cast<const char*>(data), static_cast<const char*>(data) + size};
    }

    void restoreChunk()
    {
        auto changed = StateText::withRootAttribute(chunk(), "OfflineQuality", "2x");
        // An empty chunk stays empty through both calls, so the one test below covers an effect
        // that gave no chunk as well as one that is not the plug-in's.
        changed = StateText::withRootAttribute(changed, "OnlineQuality", "1x");
        if (changed.empty())
        {
            checker.fail("the effect's chunk is not the plug-in's");
            return;
        }
        dispatch(effSetChunk, 0, static_cast<VstIntPtr>(changed.size()), changed.data());
        // The effect need not have applied the chunk when the call returns, so it is read back
        // repeatedly until the value shows.
        if (!waitFor([&] { return StateText::rootAttribute(chunk(), "OfflineQuality") == "2x"; }))
            checker.fail("the restored chunk never read back");
    }

    // A host's bypass silences the instrument and lifts again; it counts the plug-in's MIDI channels.
    void answerHostOpcodes()
    {
        if (dispatch(effectGetNumMidiInputChannels) != 16)
            checker.fail("the effect does not answer the MIDI input channel count (opcode 78)");
        // The largest sample heard during the next ms milliseconds, with whatever sounded before
        // left out.
        const auto peakOver = [&](int ms)
        {
            peak.store(0.0f);
            wait(ms);
            return peak.load();
        };
        if (dispatch(effectSetBypass, 0, 1) != 1)
            checker.fail("the effect does not answer bypass (opcode 44)");
        // Lets blocks already under way and a short fade pass before the measurement, which
        // accepts nothing but exact zero.
        wait(100);
        if (peakOver(800) != 0.0f)
            checker.fail("the bypassed instrument still sounds");
        dispatch(effectSetBypass, 0, 0);
        wait(100);
        if (peakOver(1500) == 0.0f)
            checker.fail("the instrument stays silent after the bypass is lifted");
    }

    void editFromTheHost()
    {
        // Spreads the values from 0.25 to below 0.75 so that they differ. With eight parameters
        // the first gets 0.25, the fifth 0.5 and the last 0.6875. An empty list skips the loop and
        // with it the division.
        for (std::size_t i = 0; i < automatable.size(); ++i)
            effect->setParameter(effect, automatable[i],
                                 0.25f +
                                     0.5f * static_cast<float>(i) / static_cast<float>(automatable.size()));
        wait(300);
    }

    // The host idles the editor from its UI thread, which then serves the plug-in's messages.
    void idle(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end)
        {
            // Sent about every 5 ms, so idle(20) gives the editor at most four calls.
            dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void openEditorAndDrag()
    {
        // The effect fills in a pointer to a rectangle of its own. The size is needed before
        // opening, because the host makes the window first.
        ERect* rect = nullptr;
        dispatch(effEditGetRect, 0, 0, &rect);
        const int width = rect != nullptr ? rect->right - rect->left : 0;
        const int height = rect != nullptr ? rect->bottom - rect->top : 0;
        if (width <= 0 || height <= 0)
        {
            checker.fail("the effect gives no editor size");
            return;
        }
        // Lives until the function returns, which is after effEditClose, so the editor does not
        // lose its parent window while open.
        EmbedWindow window(width, height);
        dispatch(effEditOpen, 0, 0, window.handle());
        checker.setRunLoopGiven(true);
        idle(1000);
        // Taken after the editor has settled, so that the comparison below counts just the
        // gestures that came with the drags.
        const int gesturesBefore = checker.gestures();
        for (const auto& drag : editorDrags)
        {
            // The drag runs on the thread that also has to idle the editor, so it is given a way
            // to do that as it goes.
            if (!e2e::dragInWindow(window.handle(), drag.fromX, drag.fromY, drag.toX, drag.toY,
                                   [&] { idle(20); }))
                checker.fail("no pointer to drag with");
            idle(200);
        }
        if (checker.gestures() == gesturesBefore)
            checker.fail("dragging the editor's controls sent no gesture");
        loadPresets("with the editor open", [this](int ms) { idle(ms); });
        // Host edits once more, this time with an editor open that has to follow them.
        for (const auto index : automatable)
            effect->setParameter(effect, index, 0.5f);
        idle(300);
        dispatch(effEditClose);
        checker.setRunLoopGiven(false);
    }

    // The user loads presets of other sounds that the host keeps, then goes back to the sound from before:
    // the host hands over each chunk holding a lock of its own, as some hosts do, and reads the values once
    // the call has returned. No call may come back from inside (an edit, a display update, an I/O change),
    // with or without the editor, and whatever the plug-in reports back meanwhile no user did.
    void loadPresets(const std::string& when, const std::function<void(int)>& pump)
    {
        if (presets.empty())
            return;
        // Serves twice: each preset's XML is put into this chunk, which keeps the wrapper's
        // suffix, and the chunk itself is loaded last to bring the old sound back.
        const auto before = chunk();
        std::vector<std::pair<std::string, std::vector<char>>> loads;
        for (const auto& preset : presets)
            loads.emplace_back("the preset " + preset.name, StateText::withXml(before, preset.xml));
        loads.emplace_back("the state from before", before);
        for (auto& [what, state] : loads)
        {
            // Read from the chunk about to be loaded, so a state that is empty or lacks the
            // attribute ends the function before the effect sees it.
            const auto name = StateText::rootAttribute(state, "presetName");
            if (!name)
            {
                checker.fail("the state of " + what + " is not the plug-in's chunk");
                return;
            }
            const auto load = "loading " + what + " " + when;
            checker.watchEditsAfter(load);
            // The state call covers effSetChunk alone. The values are read after leaving it, as
            // the host reads them once it has let go of its lock.
            checker.enterStateCall("effSetChunk");
            dispatch(effSetChunk, 0, static_cast<VstIntPtr>(state.size()), state.data());
            checker.leaveStateCall();
            const auto valuesAfterLoad = parameterValues();
            // Here name holds a value, so a chunk that cannot be read, which gives none, does not
            // count as a match.
            if (!waitUntil([&] { return StateText::rootAttribute(chunk(), "presetName") == name; }, pump))
                checker.fail(what + " never read back " + when);
            // Keeps serving the plug-in after the load, so that late changes and edits show up
            // while they are still being watched for.
            pump(presetFollowMs);
            const auto valuesNow = parameterValues();
            // Compared exactly: the values read right after the call must already be the final
            // ones.
            for (std::size_t i = 0; i < valuesNow.size(); ++i)
                if (valuesNow[i] != valuesAfterLoad[i])
                    checker.fail("parameter " + std::to_string(i) + " moved from " +
                                 std::to_string(valuesAfterLoad[i]) + " to " + std::to_string(valuesNow[i]) +
                                 " after " + load + " had returned");
            checker.stopWatchingEdits();
        }
    }

    std::vector<float> parameterValues()
    {
        std::vector<float> values;
        for (int i = 0; i < effect->numParams; ++i)
            values.push_back(effect->getParameter(effect, i));
        return values;
    }

    void switchToOfflineAndBack()
    {
        // Offline processing at 2x reports a latency, real time none: each switch resumes the effect, and
        // the latency it announces is the one its first block reports.
        for (const bool toOffline : {true, false})
        {
            // Read before the switch, because the announcement may come while resume() is still
            // running.
            const int before = latencyAnnouncements.load();
            suspend();
            resume(toOffline);
            const auto mode = std::string(toOffline ? "offline" : "real-time");
            if (!waitFor([&] { return latencyAnnouncements.load() > before; }))
                checker.fail("no latency change announced after switching to " + mode + " processing");
            else if (toOffline != (announcedLatency.load() > 0))
                checker.fail("latency " + std::to_string(announcedLatency.load()) +
                             " announced after switching to " + mode + " processing");
        }
    }

    void wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // Polls while just sleeping, for waits in which no editor has to be idled.
    bool waitFor(const std::function<bool()>& done)
    {
        return waitUntil(done, [this](int ms) { wait(ms); });
    }

    // A block of 256 samples lasts about 5.3 ms at this rate.
    static constexpr int blockSize = 256;
    static constexpr double sampleRate = 48000.0;
    // The session that hostCallback() answers for. There is one slot, so just one session may
    // exist at a time.
    inline static Vst2Session* current = nullptr;

    const std::vector<Preset> presets;
    CallChecker checker;
    void* library = nullptr;
    AEffect* effect = nullptr;
    std::vector<int> automatable;
    AudioThread audio{blockSize, sampleRate};
    std::atomic<bool> offline{false};
    std::atomic<int> latencyAnnouncements{0};
    // The largest output sample since the UI thread last reset it.
    std::atomic<float> peak{0.0f};
    std::atomic<int> announcedLatency{0};
    VstTimeInfo timeInfo{};
};
} // namespace

// The session lives inside this call, so the effect is closed and its module released before the
// caller gets the result.
int runVst2(const std::filesystem::path& module, const std::vector<Preset>& presets)
{
    Vst2Session session(module, presets);
    return session.run();
}
} // namespace zezi::hostcalls
