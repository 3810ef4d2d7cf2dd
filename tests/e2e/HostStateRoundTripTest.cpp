// A host's save and immediate restore through the real VST3 module, with the host's calls made the way a
// validator makes them: parameters set from a worker thread, state calls on the message thread, and the
// message loop running all the while. Every parameter must read back as saved, at once and later; and
// what the module saves is XML 1.0 that strict readers take.
#include "HostProcess.h"
#include "MessagePump.h"
#include "PluginFixture.h"
#include "StateChunk.h"
#include "support/StrictXml.h"

#include <atomic>
#include <random>
#include <thread>

namespace zezi::e2e
{
using zezi::host::MessagePump;
using zezi::host::StateChunk;

namespace
{
class HostStateRoundTrip : public PluginFixture
{
protected:
    // Runs the body on a worker thread while this (the message) thread keeps dispatching.
    template <typename Body> static void onWorker(Body body)
    {
        std::atomic<bool> done{false};
        std::thread worker(
            [&]
            {
                body();
                done = true;
            });
        while (!done.load())
            MessagePump::runFor(1);
        worker.join();
    }

    // The host's state calls, made on the message thread as a VST3 host must, from the worker.
    static juce::MemoryBlock getStateOnMessageThread()
    {
        juce::MemoryBlock state;
        juce::WaitableEvent done;
        juce::MessageManager::callAsync(
            [&]
            {
                host().instance().getStateInformation(state);
                done.signal();
            });
        done.wait();
        return state;
    }

    static void setStateOnMessageThread(const juce::MemoryBlock& state)
    {
        juce::WaitableEvent done;
        juce::MessageManager::callAsync(
            [&]
            {
                host().instance().setStateInformation(state.getData(), static_cast<int>(state.getSize()));
                done.signal();
            });
        done.wait();
    }

    static juce::Array<juce::AudioProcessorParameter*> automatable()
    {
        juce::Array<juce::AudioProcessorParameter*> result;
        for (auto* p : host().ownParameters())
            if (p->isAutomatable() && p->getName(100) != "StateChanged")
                result.add(p);
        return result;
    }

    static std::vector<float> values(const juce::Array<juce::AudioProcessorParameter*>& parameters)
    {
        std::vector<float> v;
        for (auto* p : parameters)
            v.push_back(p->getValue());
        return v;
    }
};
} // namespace

TEST_F(HostStateRoundTrip, EveryParameterReadsBackAsSavedWhateverTheMessageThreadDoes)
{
    const auto parameters = automatable();
    ASSERT_GT(parameters.size(), 32);
    ASSERT_EQ(parameters[0]->getName(100), "Macro 1");
    std::mt19937 draws(34);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    juce::StringArray faults;

    for (int round = 0; round < 3; ++round)
    {
        // Every parameter somewhere new, as the host's automation would leave it, then played once so
        // the processor has taken the values.
        for (auto* p : parameters)
            p->setValue(unit(draws));
        startSession(48000.0, 64);
        renderBlocks(2);
        MessagePump::runFor(20);

        onWorker(
            [&]
            {
                // A list keeps its item, not a value between items: one round trip first puts every
                // parameter on a value the state holds exactly.
                setStateOnMessageThread(getStateOnMessageThread());
                const auto saved = getStateOnMessageThread();
                const auto expected = values(parameters);
                // One parameter changed and restored at a time, then all of them, each restore starting
                // while the second stages of the earlier ones may still be waiting.
                for (int i = 0; i < parameters.size(); ++i)
                {
                    parameters[i]->setValue(unit(draws));
                    setStateOnMessageThread(saved);
                    if (parameters[i]->getValue() != expected[(size_t)i])
                        faults.add("round " + juce::String(round) +
                                   ", right after restoring: " + parameters[i]->getName(100) + " reads " +
                                   juce::String(parameters[i]->getValue()) + ", saved " +
                                   juce::String(expected[(size_t)i]));
                }
                for (auto* p : parameters)
                    p->setValue(unit(draws));
                setStateOnMessageThread(saved);
                juce::Thread::sleep(100); // the message thread delivers what the restores left pending
                const auto after = values(parameters);
                for (int i = 0; i < parameters.size(); ++i)
                    if (after[(size_t)i] != expected[(size_t)i])
                        faults.add("round " + juce::String(round) + ", after the message loop: " +
                                   parameters[i]->getName(100) + " reads " + juce::String(after[(size_t)i]) +
                                   ", saved " + juce::String(expected[(size_t)i]));
                // The plug-in's own state agrees with what the host reads.
                const auto again = getStateOnMessageThread();
                if (!(again == saved))
                    faults.add("round " + juce::String(round) +
                               ": the state read back differs from the saved one");
            });
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.joinIntoString("\n");
}

TEST_F(HostStateRoundTrip, StatesSavedAfterDamagedNamesAreStrictXml)
{
    // A preset name with control characters and non-characters, as a damaged chunk carries it in.
    auto xml = saveState();
    const char32_t damaged[] = {'B', 0x01, 'a', 0x1F, 'd', 0xFFFE, ' ', 0xFFFF, 'N', 0x0B, 'x', 0};
    xml->setAttribute("presetName", juce::String(juce::CharPointer_UTF32(
                                        reinterpret_cast<const juce::juce_wchar*>(damaged))));
    xml->setAttribute("Attack", 0.375);
    const auto loaded = loadState(*xml);
    ASSERT_EQ(loaded->getDoubleAttribute("Attack"), 0.375) << "the state applies";
    EXPECT_EQ(loaded->getStringAttribute("presetName"), "Bad Nx");

    const auto chunk = host().savePluginChunk();
    ASSERT_GT(chunk.getSize(), 9u);
    const std::string text(static_cast<const char*>(chunk.getData()) + 8, chunk.getSize() - 9);
    EXPECT_EQ(strictxml::check(text), "") << text.substr(0, 300);

    // The host's state commands write what the module saved.
    const auto in = tempFile("damaged-name-state.xml");
    const auto out = tempFile("damaged-name-saved.xml");
    StateChunk::writeFile(*xml, in);
    out.deleteFile();
    const auto run = HostProcess::run({"state", "load", in.getFullPathName().toStdString(),
                                       out.getFullPathName().toStdString(), "--module",
                                       vst3Module().getFullPathName().toStdString()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(strictxml::check(out.loadFileAsString().toStdString()), "") << out.loadFileAsString();
}

TEST_F(HostStateRoundTrip, TheValueAHostSetsLastIsTheOneThePluginSavesAfterBlocksBroughtAnother)
{
    // The host's edit controller hears a value straight away on the message thread, while blocks bring
    // the processor another one that the controller never hears of. Setting the first value again must
    // still reach the processor: a validator then restores a state that holds it.
    juce::Array<juce::AudioProcessorParameter*> macros;
    for (auto* p : automatable())
        if (p->getName(100).startsWith("Macro "))
            macros.add(p);
    ASSERT_EQ(macros.size(), 32);
    startSession(48000.0, 64);
    host().instance().setPlayHead(nullptr); // stopped: a host's values on the controller apply at once

    juce::StringArray lost;
    for (int round = 0; round < 4; ++round)
    {
        const float a = 0.2f + 0.1f * static_cast<float>(round), b = 0.9f;
        for (auto* p : macros)
            p->setValue(a);
        MessagePump::runFor(40);
        renderBlocks(1);
        onWorker(
            [&]
            {
                for (auto* p : macros)
                    p->setValue(b);
                renderBlocks(1);
                for (auto* p : macros)
                    p->setValue(a);
                getStateOnMessageThread();
            });
        const auto saved = saveState();
        for (int i = 1; i <= 32; ++i)
        {
            const auto key = "ModControl" + juce::String(i);
            if (static_cast<float>(saved->getDoubleAttribute(key)) != a)
                lost.add("round " + juce::String(round) + ": " + key + " saved as " +
                         saved->getStringAttribute(key) + ", set to " + juce::String(a));
        }
    }
    EXPECT_TRUE(lost.isEmpty()) << lost.joinIntoString("\n");
}
} // namespace zezi::e2e
