#pragma once

#include "PluginHost.h"
#include "RenderSession.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zezi::e2e
{
/** Loads the built VST3 module once per test suite, through JUCE's hosting as a DAW does, and gives tests
    short ways to set parameters by name, play notes, render blocks and move the plug-in's state. */
class PluginFixture : public ::testing::Test
{
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    /** The user's options file, which the plug-in reads when an instance is created. */
    static juce::File optionsFile()
    {
        return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
            .getChildFile("Rerazozed")
            .getChildFile("Rerazozed ZEZI.qmo");
    }

    /** This process's own folder under ZEZI_TEST_TMP (else the system's temporary folder): its home
        and its scratch files. Test processes run side by side, so no two share a file. */
    static juce::File processFolder();

    /** A path in this process's scratch folder, removed when the process ends. */
    static juce::File tempFile(const std::string& name);

    static juce::File vst3Module();
    static juce::File vst2Module() { return juce::File(ZEZI_VST2_PATH); }

    /** Restarts the VST3 module's process-wide seed sequence at seed, through the hook the module exports
        for tests, so that instances built after it draw the same random values in every run. Keeps the
        module loaded for the rest of the process; false when it cannot be loaded or exports no hook. */
    static bool restartModuleSeeds(std::uint32_t seed);

    /** Builds the suite's plug-in anew from a restarted seed sequence: its random sources draw the same
        values whatever ran before. False when the module exports no seed hook. */
    static bool reloadSeeded(std::uint32_t seed);

    /** Makes the module's MTS-ESP clients created from now on load the master library at path instead of
        searching the system folders (an empty path: search again), through the hook the module exports.
        False when the module cannot be loaded or exports no hook. */
    static bool useMtsLibraryInModule(const std::string& path);

protected:
    void TearDown() override { stopSession(); }

    static zezi::host::PluginHost& host();

    void setParameter(const juce::String& name, float normalisedValue);

    /** Prepares the plug-in for a render; a later call starts over from sample 0. */
    zezi::host::RenderSession& startSession(double sampleRate = 48000.0, int blockSize = 512,
                                            bool offline = false);

    /** Ends the running render, as a host that stops processing: the plug-in releases its resources. */
    void stopSession() { renderSession.reset(); }

    /** The running render, started with the defaults when none runs. */
    zezi::host::RenderSession& session();

    /** Schedules a note on channel 1, times in seconds from the start of the render. */
    void playNote(int note, double startSeconds, double lengthSeconds, int velocity = 100);

    /** Renders the next numBlocks whole blocks of the running render. */
    juce::AudioBuffer<float> renderBlocks(int numBlocks);

    std::unique_ptr<juce::XmlElement> saveState();

    /** The plug-in's current state with its first effect row replaced by the given effect elements. */
    std::unique_ptr<juce::XmlElement> stateWithRow(const juce::String& frames);

    /** Loads a state, waits for the plug-in's deferred restore and returns the state that results. */
    std::unique_ptr<juce::XmlElement> loadState(const juce::XmlElement& state);

    /** The latency the host sees once the plug-in's change notice has arrived. */
    int settledLatencySamples();

    static bool allFinite(const juce::AudioBuffer<float>& buffer);

    /** The largest magnitude over all channels of samples [start, start + num). */
    static float peak(const juce::AudioBuffer<float>& buffer, int start, int num);

private:
    /** A symbol of the VST3 module, which stays loaded for the rest of the process; null when none. */
    static void* moduleSymbol(const char* name);

    static std::unique_ptr<zezi::host::PluginHost> loadedHost;
    std::unique_ptr<zezi::host::RenderSession> renderSession;
};
} // namespace zezi::e2e
