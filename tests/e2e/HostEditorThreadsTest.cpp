// A host whose worker thread drives the plug-in while its message thread builds and shows the editor, as
// validators and some DAWs do: the worker asks the message thread for an editor and waits, reads and
// restores the state through the message thread and directly, and sets parameters itself, while blocks
// play on a third thread. Any wait that never ends fails the run through a watchdog, since a deadlocked
// message thread cannot report it.
#include "HostEditorFixture.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

namespace zezi::e2e
{
namespace
{
constexpr int rounds = 8;
constexpr int waitLimitMs = 20000;

// Ends the process when a round takes far longer than any round should: a deadlock holds the very
// thread that would report it.
class Watchdog
{
public:
    explicit Watchdog(int limitMs) : thread([this, limitMs] { watch(limitMs); }) {}
    ~Watchdog()
    {
        stop = true;
        thread.join();
    }
    void setStage(const char* s)
    {
        stage = s;
        lastProgress = now();
    }

private:
    static std::int64_t now()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void watch(int limitMs)
    {
        while (!stop)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (now() - lastProgress > limitMs)
            {
                std::fprintf(stderr, "deadlock: no progress for %d ms at \"%s\"\n", limitMs, stage.load());
                std::_Exit(3);
            }
        }
    }

    std::atomic<bool> stop{false};
    std::atomic<const char*> stage{"start"};
    std::atomic<std::int64_t> lastProgress{now()};
    std::thread thread;
};

// Runs fn on the message thread and waits for it, as a host's worker thread does.
template <typename Fn> bool onMessageThreadAndWait(Fn&& fn)
{
    juce::WaitableEvent done;
    juce::MessageManager::callAsync(
        [&]
        {
            fn();
            done.signal();
        });
    return done.wait(waitLimitMs);
}

class HostEditorThreads : public HostEditor
{
};

TEST_F(HostEditorThreads, EditorsBuiltOnTheMessageThreadWhileAWorkerDrivesStateAndParameters)
{
    zezi::host::PluginHost plugin(vst3Module(), 48000.0, 256);
    auto& instance = plugin.instance();
    instance.prepareToPlay(48000.0, 256);
    const auto parameters = plugin.ownParameters();

    std::atomic<bool> playing{true};
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            int block = 0;
            while (playing)
            {
                midi.clear();
                if (block % 40 == 0)
                    midi.addEvent(juce::MidiMessage::noteOn(1, 48 + block % 24, (juce::uint8)100), 0);
                if (block % 40 == 20)
                    midi.addEvent(juce::MidiMessage::allNotesOff(1), 0);
                buffer.clear();
                instance.processBlock(buffer, midi);
                ++block;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });

    Watchdog watchdog(waitLimitMs + 10000);
    std::atomic<bool> workerDone{false};
    std::atomic<int> failedWaits{0};
    std::thread worker(
        [&]
        {
            std::mt19937 random(11);
            std::uniform_real_distribution<float> anyValue(0.0f, 1.0f);
            for (int round = 0; round < rounds; ++round)
            {
                std::unique_ptr<juce::AudioProcessorEditor> editor;
                watchdog.setStage("worker asks the message thread for an editor");
                const bool shown = onMessageThreadAndWait(
                    [&]
                    {
                        if (!instance.hasEditor())
                            return;
                        editor.reset(instance.createEditor());
                        if (editor != nullptr)
                        {
                            editor->addToDesktop(0);
                            editor->setVisible(true);
                        }
                    });
                failedWaits += shown ? 0 : 1;

                watchdog.setStage("worker reads the state through the message thread");
                juce::MemoryBlock original;
                failedWaits +=
                    onMessageThreadAndWait([&] { instance.getStateInformation(original); }) ? 0 : 1;

                watchdog.setStage("worker sets parameters and reads the state itself");
                for (auto* p : parameters)
                    p->setValue(anyValue(random));
                juce::MemoryBlock direct;
                instance.getStateInformation(direct);

                watchdog.setStage("worker restores the state through the message thread and itself");
                failedWaits +=
                    onMessageThreadAndWait(
                        [&] { instance.setStateInformation(original.getData(), (int)original.getSize()); })
                        ? 0
                        : 1;
                instance.setStateInformation(direct.getData(), (int)direct.getSize());
                std::this_thread::sleep_for(std::chrono::milliseconds(100));

                watchdog.setStage("worker deletes the editor on the message thread");
                failedWaits += onMessageThreadAndWait([&] { editor.reset(); }) ? 0 : 1;
            }
            workerDone = true;
        });

    // The message thread: dispatches what the worker posts, and meanwhile asks for editors of its own, as a
    // host polling hasEditor does.
    while (!workerDone)
    {
        watchdog.setStage("message thread");
        MessagePump::runFor(20);
        if (instance.hasEditor() && instance.getActiveEditor() == nullptr)
        {
            std::unique_ptr<juce::AudioProcessorEditor> probe(instance.createEditorIfNeeded());
            probe.reset();
        }
    }
    worker.join();
    playing = false;
    audio.join();
    MessagePump::runFor(200);
    EXPECT_EQ(failedWaits.load(), 0) << "a call handed to the message thread never ran";
    instance.releaseResources();
}
} // namespace
} // namespace zezi::e2e
