// A VST3 host written against the interfaces alone, calling as hosts do that have no plug-in framework of
// their own: the UI thread (the one that runs this) loads the module, makes the component and the
// controller, reads and writes states and parameters, hands over states holding a lock of its own as some
// hosts do (with no editor open, and while the editor shows in its own window with the host's run loop),
// prepares, switches to offline rendering and back and tears down, while an audio thread processes. Every
// call the plug-in makes into the host goes through the CallChecker.
#include "Vst3HostObjects.h"
#include "EmbedWindow.h"
#include "HostCalls.h"
#include "StateText.h"
#include "e2e/PointerClick.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Steinberg
{
DEF_CLASS_IID(IPlugView)
DEF_CLASS_IID(IPlugFrame)
namespace Linux
{
DEF_CLASS_IID(IEventHandler)
DEF_CLASS_IID(ITimerHandler)
DEF_CLASS_IID(IRunLoop)
} // namespace Linux
} // namespace Steinberg

namespace zezi::hostcalls
{
namespace
{
using namespace Steinberg;
using namespace vst3;

class Vst3Session
{
public:
    Vst3Session(const std::filesystem::path& bundle, std::vector<Preset> presetsToLoad)
        : presets(std::move(presetsToLoad)), handler(checker), frame(checker)
    {
        const auto binary = bundle / "Contents" / "x86_64-linux" / (bundle.stem().string() + ".so");
        library = ::dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            throw std::runtime_error(std::string("cannot load ") + binary.string() + ": " + ::dlerror());
        using Entry = bool (*)(void*);
        if (auto* entry = reinterpret_cast<Entry>(::dlsym(library, "ModuleEntry"));
            entry == nullptr || !entry(library))
            throw std::runtime_error("the module's ModuleEntry is missing or failed");
        using GetFactory = IPluginFactory* (*)();
        auto* getFactory = reinterpret_cast<GetFactory>(::dlsym(library, "GetPluginFactory"));
        factory.reset(getFactory != nullptr ? getFactory() : nullptr);
        if (factory == nullptr)
            throw std::runtime_error("the module offers no plug-in factory");
    }

    ~Vst3Session()
    {
        if (factory != nullptr)
            factory.reset();
        if (library != nullptr)
        {
            using Exit = bool (*)();
            if (auto* exit = reinterpret_cast<Exit>(::dlsym(library, "ModuleExit")))
                exit();
            ::dlclose(library);
        }
    }

    int run()
    {
        create();
        queryParameters();
        prepare(Vst::kRealtime);
        audio.start([this](const Block& b) { process(b); });
        checker.setAudioThread(audio.threadId());
        restoreStates();
        editFromTheHost();
        loadPresets("with no editor open", [this](int ms) { wait(ms); });
        openEditorAndDrag();
        switchToOfflineAndBack();
        audio.stop();
        release();
        teardown();
        checker.expectNoOpenGesture("after the plug-in was let go");
        return report(checker, "VST3", handler.latencyRestarts.load());
    }

private:
    void create()
    {
        const auto classes = factory->countClasses();
        for (int32 i = 0; i < classes && component == nullptr; ++i)
        {
            PClassInfo info{};
            if (factory->getClassInfo(i, &info) != kResultOk ||
                std::strcmp(info.category, kVstAudioEffectClass) != 0)
                continue;
            void* obj = nullptr;
            if (factory->createInstance(info.cid, Vst::IComponent::iid, &obj) == kResultOk)
                component.reset(static_cast<Vst::IComponent*>(obj));
        }
        if (component == nullptr)
            throw std::runtime_error("the factory makes no audio component");
        expectOk(component->initialize(&application), "IComponent::initialize");

        TUID controllerId{};
        void* obj = nullptr;
        if (component->getControllerClassId(controllerId) == kResultOk &&
            factory->createInstance(controllerId, Vst::IEditController::iid, &obj) == kResultOk)
            controller.reset(static_cast<Vst::IEditController*>(obj));
        if (controller == nullptr)
            throw std::runtime_error("the component names no controller the factory makes");
        expectOk(controller->initialize(&application), "IEditController::initialize");

        componentPoint.reset(queryFrom<Vst::IConnectionPoint>(component.get()));
        controllerPoint.reset(queryFrom<Vst::IConnectionPoint>(controller.get()));
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect(controllerPoint.get());
            controllerPoint->connect(componentPoint.get());
        }
        MemoryStream state;
        expectOk(component->getState(&state), "IComponent::getState");
        state.seek(0, IBStream::kIBSeekSet, nullptr);
        controller->setComponentState(&state);
        expectOk(controller->setComponentHandler(&handler), "setComponentHandler");

        processor.reset(queryFrom<Vst::IAudioProcessor>(component.get()));
        if (processor == nullptr)
            throw std::runtime_error("the component is no audio processor");
    }

    void queryParameters()
    {
        const auto count = controller->getParameterCount();
        if (count <= 0)
            checker.fail("the controller lists no parameters");
        std::map<Vst::ParamID, int> seen;
        for (int32 i = 0; i < count; ++i)
        {
            Vst::ParameterInfo info{};
            if (controller->getParameterInfo(i, info) != kResultOk)
            {
                checker.fail("getParameterInfo(" + std::to_string(i) + ") failed");
                continue;
            }
            const auto name = toUtf8(info.title);
            checker.nameParameter(info.id, name);
            if (!seen.emplace(info.id, i).second)
                checker.fail("parameter " + name + " repeats the id " + std::to_string(info.id));
            if ((info.flags & Vst::ParameterInfo::kIsBypass) == 0 &&
                (info.flags & Vst::ParameterInfo::kCanAutomate) != 0 && automatable.size() < 8)
                automatable.push_back(info.id);
            const auto value = controller->getParamNormalized(info.id);
            if (!(value >= 0.0 && value <= 1.0))
                checker.fail("parameter " + name + " reads " + std::to_string(value));
            Vst::String128 text{};
            if (controller->getParamStringByValue(info.id, value, text) != kResultOk)
            {
                checker.fail("parameter " + name + " has no text for its value");
                continue;
            }
            Vst::ParamValue back = -1.0;
            if (controller->getParamValueByString(info.id, text, back) == kResultOk &&
                !(back >= 0.0 && back <= 1.0))
                checker.fail("parameter " + name + " reads its own text \"" + toUtf8(text) + "\" as " +
                             std::to_string(back));
            const auto plain = controller->normalizedParamToPlain(info.id, value);
            if (!std::isfinite(plain) || !std::isfinite(controller->plainParamToNormalized(info.id, plain)))
                checker.fail("parameter " + name + " has no finite plain value");
        }
        if (automatable.empty())
            checker.fail("no parameter can be automated");
    }

    void prepare(int32 mode)
    {
        Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
        processor->setBusArrangements(nullptr, 0, &stereo, 1);
        Vst::ProcessSetup setup{mode, Vst::kSample32, blockSize, sampleRate};
        expectOk(processor->setupProcessing(setup), "setupProcessing");
        for (int32 i = 0; i < component->getBusCount(Vst::kEvent, Vst::kInput); ++i)
            component->activateBus(Vst::kEvent, Vst::kInput, i, true);
        for (int32 i = 0; i < component->getBusCount(Vst::kAudio, Vst::kOutput); ++i)
            component->activateBus(Vst::kAudio, Vst::kOutput, i, true);
        expectOk(component->setActive(true), "setActive(true)");
        processor->setProcessing(true);
        processMode = mode;
    }

    void release()
    {
        processor->setProcessing(false);
        expectOk(component->setActive(false), "setActive(false)");
    }

    void process(const Block& block)
    {
        float left[maxBlock], right[maxBlock];
        float* channels[] = {left, right};
        Vst::AudioBusBuffers out;
        out.numChannels = 2;
        out.channelBuffers32 = channels;
        events.set(block.notes);
        changes.clear();
        {
            const std::lock_guard<std::mutex> lock(pendingMutex);
            for (const auto& [id, value] : pending)
                changes.add(id, value);
            pending.clear();
        }
        Vst::ProcessData data;
        data.processMode = processMode;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numOutputs = 1;
        data.outputs = &out;
        data.inputEvents = &events;
        data.inputParameterChanges = &changes;
        reported.clear();
        data.outputParameterChanges = &reported;
        processor->process(data);
        checkOutput(checker, left, right, blockSize);
        for (int32 i = 0; i < reported.getParameterCount(); ++i)
        {
            auto* queue = reported.getParameterData(i);
            int32 offset = 0;
            Vst::ParamValue value = 0.0;
            if (queue != nullptr && queue->getPoint(0, offset, value) == kResultOk)
                checker.outputEdit(queue->getParameterId(), value);
        }
    }

    // The host hands a value to the processor with the next block, as it does with automation.
    void sendToProcessor(Vst::ParamID id, double value)
    {
        const std::lock_guard<std::mutex> lock(pendingMutex);
        pending.emplace_back(id, value);
    }

    void restoreStates()
    {
        MemoryStream saved;
        expectOk(component->getState(&saved), "IComponent::getState");
        MemoryStream controllerSaved;
        controller->getState(&controllerSaved);
        // The offline quality that gives a latency, for the switch to offline rendering later.
        auto changed = StateText::withRootAttribute(saved.data, "OfflineQuality", "2x");
        changed = StateText::withRootAttribute(changed, "OnlineQuality", "1x");
        if (changed.empty())
        {
            checker.fail("the component's state is not the plug-in's chunk");
            return;
        }
        MemoryStream toComponent(changed), toController(changed);
        expectOk(component->setState(&toComponent), "IComponent::setState");
        expectStateTaken(controller->setComponentState(&toController), "restoring a state");
        controllerSaved.seek(0, IBStream::kIBSeekSet, nullptr);
        controller->setState(&controllerSaved);
        const bool applied = waitFor(
            [&]
            {
                MemoryStream now;
                component->getState(&now);
                return StateText::rootAttribute(now.data, "OfflineQuality") == "2x";
            });
        if (!applied)
            checker.fail("the restored state never read back");
    }

    void editFromTheHost()
    {
        // As automation lanes do: the controller learns the value, the processor gets it with a block.
        for (std::size_t i = 0; i < automatable.size(); ++i)
        {
            const auto id = automatable[i];
            const double value =
                0.25 + 0.5 * static_cast<double>(i) / static_cast<double>(automatable.size());
            controller->setParamNormalized(id, value);
            sendToProcessor(id, value);
        }
        wait(300);
    }

    void openEditorAndDrag()
    {
        Owned<IPlugView> view(controller->createView(Vst::ViewType::kEditor));
        if (view == nullptr)
        {
            checker.fail("the controller makes no editor");
            return;
        }
        if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
        {
            checker.fail("the editor cannot embed in an X window");
            return;
        }
        view->setFrame(&frame);
        ViewRect size{};
        view->getSize(&size);
        EmbedWindow window(std::max(size.getWidth(), 1), std::max(size.getHeight(), 1));
        expectOk(view->attached(window.handle(), kPlatformTypeX11EmbedWindowID), "IPlugView::attached");
        checker.setRunLoopGiven(true);
        frame.pump(1000);

        const int gesturesBefore = checker.gestures();
        const auto pumpAndForward = [&]
        {
            frame.pump(20);
            for (const auto& [id, value] : handler.takeEdits())
                sendToProcessor(id, value);
        };
        for (const auto& drag : editorDrags)
        {
            if (!e2e::dragInWindow(window.handle(), drag.fromX, drag.fromY, drag.toX, drag.toY,
                                   pumpAndForward))
                checker.fail("no pointer to drag with");
            frame.pump(200);
        }
        if (checker.gestures() == gesturesBefore)
            checker.fail("dragging the editor's controls sent no gesture");
        pickPresetsUnderHostLock();
        loadPresets("with the editor open", [this](int ms) { frame.pump(ms); });
        hostSetsTheSize(*view, window, size);
        // The host's own edits while the editor shows them.
        for (const auto id : automatable)
        {
            controller->setParamNormalized(id, 0.5);
            sendToProcessor(id, 0.5);
        }
        frame.pump(300);
        // A preset picked just before the editor closes, and with it the host's run loop: the host still
        // hears of the new values, on its own thread.
        MemoryStream saved;
        expectOk(component->getState(&saved), "IComponent::getState");
        const int valueRestartsBefore = handler.valueRestarts.load();
        const int offUiBefore = handler.valueRestartsOffUi.load();
        handOverUnderHostLock(saved.data, "picking a preset as the editor closes");
        expectOk(view->removed(), "IPlugView::removed");
        view->setFrame(nullptr);
        view.reset();
        checker.setRunLoopGiven(false);
        if (!frame.empty())
            checker.fail("the closed editor left descriptors or timers in the host's run loop");
        if (!waitFor([&] { return handler.valueRestarts.load() > valueRestartsBefore; }))
            checker.fail("the host never heard that a preset picked as the editor closed changed the values");
        if (handler.valueRestartsOffUi.load() > offUiBefore)
            checker.fail("new values were announced from the plug-in's thread after the host took its run "
                         "loop back");
    }

    // A host may set the view's size directly while the user drags its window: whatever the size, the
    // editor keeps it and stays inside. A host that asks first is answered with a size the editor keeps.
    void hostSetsTheSize(IPlugView& view, EmbedWindow& window, ViewRect opened)
    {
        if (view.canResize() != kResultTrue)
            checker.fail("the editor cannot be resized by the host");
        const auto expectKept = [&](int width, int height, const std::string& what)
        {
            ViewRect now{};
            view.getSize(&now);
            const auto shown = window.sizes();
            if (now.getWidth() != width || now.getHeight() != height || shown.childWidth > shown.width ||
                shown.childHeight > shown.height)
                checker.fail(what + ": the host's " + std::to_string(shown.width) + " x " +
                             std::to_string(shown.height) + " holds an editor of " +
                             std::to_string(now.getWidth()) + " x " + std::to_string(now.getHeight()) +
                             " drawn " + std::to_string(shown.childWidth) + " x " +
                             std::to_string(shown.childHeight));
        };
        const auto setSize = [&](ViewRect rect)
        {
            window.resize(rect.getWidth(), rect.getHeight());
            expectOk(view.onSize(&rect), "IPlugView::onSize");
            frame.pump(300);
        };
        for (const auto& [width, height] : {std::pair{1400, 1000}, {2200, 1000}, {1100, 1400}})
        {
            setSize({0, 0, width, height});
            expectKept(width, height, "set " + std::to_string(width) + " x " + std::to_string(height));
        }
        for (const auto& [width, height] : {std::pair{1400, 1000}, {300, 200}, {5000, 5000}})
        {
            ViewRect asked{0, 0, width, height};
            if (view.checkSizeConstraint(&asked) != kResultTrue)
            {
                checker.fail("the editor does not answer the size-constraint query");
                continue;
            }
            const bool shrunk = asked.getWidth() < width || asked.getHeight() < height;
            if (width == 300 && (asked.getWidth() <= width || asked.getHeight() <= height))
                checker.fail("a size below the editor's least one was not raised");
            if (width == 1400 && (asked.getWidth() != width || asked.getHeight() != height))
                checker.fail("a size the editor fits was changed by the size-constraint query");
            if (width == 5000 && !shrunk)
                checker.fail("a size beyond the display was not lowered");
            setSize(asked);
            expectKept(asked.getWidth(), asked.getHeight(),
                       "asked " + std::to_string(width) + " x " + std::to_string(height));
        }
        setSize(opened);
    }

    void switchToOfflineAndBack()
    {
        // Offline rendering at 2x reports a latency; back in real time it goes again. The host restarts the
        // processing on each announcement and reads the new latency, as it must before the next block.
        for (const int32 mode : {int32(Vst::kOffline), int32(Vst::kRealtime)})
        {
            const int before = handler.latencyRestarts.load();
            audio.stop();
            release();
            prepare(mode);
            audio.start([this](const Block& b) { process(b); });
            checker.setAudioThread(audio.threadId());
            if (!waitFor([&] { return handler.latencyRestarts.load() > before; }))
                checker.fail(std::string("no latency change announced after switching to ") +
                             (mode == Vst::kOffline ? "offline" : "real-time") + " rendering");
            audio.stop();
            release();
            const auto latency = processor->getLatencySamples();
            if ((mode == Vst::kOffline) != (latency > 0))
                checker.fail("latency " + std::to_string(latency) + " after switching to " +
                             (mode == Vst::kOffline ? "offline" : "real-time") + " rendering");
            prepare(mode);
            audio.start([this](const Block& b) { process(b); });
            checker.setAudioThread(audio.threadId());
            wait(100);
        }
    }

    void teardown()
    {
        controller->setComponentHandler(nullptr);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect(controllerPoint.get());
            controllerPoint->disconnect(componentPoint.get());
        }
        componentPoint.reset();
        controllerPoint.reset();
        processor.reset();
        controller->terminate();
        component->terminate();
        controller.reset();
        component.reset();
    }

    // The user picks presets the host saved while the editor shows: the host hands both sides each state
    // holding a lock of its own, which its handling of the plug-in's calls takes too. The plug-in must
    // not call back from inside, and the host must still hear that the values changed, but a handler the
    // host has replaced must hear nothing held back for the one before.
    void pickPresetsUnderHostLock()
    {
        MemoryStream saved;
        expectOk(component->getState(&saved), "IComponent::getState");
        const int valueRestartsBefore = handler.valueRestarts.load();
        handOverUnderHostLock(saved.data, "picking a preset under the host's lock");
        if (!waitUntil([&] { return handler.valueRestarts.load() > valueRestartsBefore; },
                       [&](int ms) { frame.pump(ms); }))
            checker.fail("the host never heard that a preset it handed over changed the values");

        ComponentHandler replacement(checker);
        handOverUnderHostLock(saved.data, "picking a preset before the host replaces its handler");
        expectOk(controller->setComponentHandler(&replacement), "setComponentHandler(replacement)");
        frame.pump(500);
        expectOk(controller->setComponentHandler(&handler), "setComponentHandler");
        if (replacement.valueRestarts.load() > 0)
            checker.fail("a restart held back for the host's handler reached the one that replaced it");
    }

    // The user loads presets of other sounds that the host keeps, then goes back to the sound from before:
    // the host hands both sides each state as it does a preset file, holding its lock through the whole load,
    // and reads the values once the calls have returned, as it reads them after any state it sets. No call
    // may come back from inside, with or without the editor, and whatever the plug-in reports back
    // meanwhile no user did: a host would take it for an edit and mark the preset changed.
    void loadPresets(const std::string& when, const std::function<void(int)>& pump)
    {
        if (presets.empty())
            return;
        MemoryStream before;
        expectOk(component->getState(&before), "IComponent::getState");
        std::vector<std::pair<std::string, std::vector<char>>> loads;
        for (const auto& preset : presets)
            loads.emplace_back("the preset " + preset.name, StateText::withXml(before.data, preset.xml));
        loads.emplace_back("the state from before", before.data);
        for (const auto& [what, state] : loads)
        {
            const auto name = StateText::rootAttribute(state, "presetName");
            if (!name)
            {
                checker.fail("the state of " + what + " is not the plug-in's chunk");
                return;
            }
            const auto load = "loading " + what + " " + when;
            checker.watchEditsAfter(load);
            handOverUnderHostLock(state, load);
            // What the host reads back once the load has returned, as hosts keep it to compare with later.
            const auto valuesAfterLoad = controllerValues();
            const auto loaded = [&]
            {
                MemoryStream now;
                component->getState(&now);
                return StateText::rootAttribute(now.data, "presetName") == name;
            };
            if (!waitUntil(loaded, pump))
                checker.fail(what + " never read back " + when);
            pump(presetFollowMs);
            // A value that moves after the load returned is a change no user made: a host that reads the
            // values again on the plug-in's next restart takes it for an edit.
            const auto valuesNow = controllerValues();
            for (const auto& [id, value] : valuesAfterLoad)
                if (valuesNow.at(id) != value)
                    checker.fail("parameter " + std::to_string(id) + " moved from " + std::to_string(value) +
                                 " to " + std::to_string(valuesNow.at(id)) + " after " + load +
                                 " had returned");
            checker.stopWatchingEdits();
        }
    }

    std::map<Vst::ParamID, double> controllerValues()
    {
        std::map<Vst::ParamID, double> values;
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info{};
            if (controller->getParameterInfo(i, info) == kResultOk)
                values[info.id] = controller->getParamNormalized(info.id);
        }
        return values;
    }

    // Both state calls as a host makes them that holds a lock of its own from the first to the last.
    void handOverUnderHostLock(const std::vector<char>& state, const std::string& load)
    {
        MemoryStream toComponent(state), toController(state);
        checker.enterStateCall("IComponent::setState");
        expectOk(component->setState(&toComponent), "IComponent::setState");
        checker.nameStateCall("IEditController::setComponentState");
        const auto taken = controller->setComponentState(&toController);
        checker.leaveStateCall();
        expectStateTaken(taken, load);
    }

    // A host reads the values after a load only when the controller took the state, and keeps its own
    // until then.
    void expectStateTaken(tresult result, const std::string& load)
    {
        if (result != kResultOk)
            checker.fail(
                "IEditController::setComponentState returned " + std::to_string(result) + " " + load +
                ": a host that reads the values once the controller took a state keeps the old ones");
    }

    void expectOk(tresult result, const char* what)
    {
        if (result != kResultOk)
            checker.fail(std::string(what) + " returned " + std::to_string(result));
    }

    // Waits on the UI thread, handing the plug-in's edits on; the plug-in's own message thread runs.
    void wait(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            for (const auto& [id, value] : handler.takeEdits())
                sendToProcessor(id, value);
        }
    }

    bool waitFor(const std::function<bool()>& done)
    {
        return waitUntil(done, [this](int ms) { wait(ms); });
    }

    static constexpr int32 blockSize = 256;
    static constexpr int maxBlock = 256;
    static constexpr double sampleRate = 48000.0;

    const std::vector<Preset> presets;
    CallChecker checker;
    HostApplication application;
    ComponentHandler handler;
    PlugFrame frame;
    void* library = nullptr;
    Owned<IPluginFactory> factory;
    Owned<Vst::IComponent> component;
    Owned<Vst::IEditController> controller;
    Owned<Vst::IAudioProcessor> processor;
    Owned<Vst::IConnectionPoint> componentPoint, controllerPoint;
    std::vector<Vst::ParamID> automatable;
    AudioThread audio{blockSize, sampleRate};
    std::atomic<int32> processMode{Vst::kRealtime};
    EventList events;
    ParameterChanges changes, reported;
    std::mutex pendingMutex;
    std::vector<std::pair<Vst::ParamID, double>> pending;
};
} // namespace

int runVst3(const std::filesystem::path& bundle, const std::vector<Preset>& presets)
{
    Vst3Session session(bundle, presets);
    return session.run();
}
} // namespace zezi::hostcalls
