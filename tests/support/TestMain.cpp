#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "gam/Domain.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

// Every test runs with its own home folder, so options, presets and tunings never touch the user's.
static void redirectUserFolders()
{
    const char* base = std::getenv("ZEZI_TEST_TMP");
    std::string root = std::string(base != nullptr ? base : "/tmp") + "/zezi-tests-" + std::to_string(getpid());
    const std::string config = root + "/.config";
    const std::string data = root + "/.local/share";
    juce::File(config).createDirectory();
    juce::File(data).createDirectory();
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    redirectUserFolders();
    juce::ScopedJuceInitialiser_GUI juceInit;
    // The master domain and its lock are made on first use, as the processor's construction does in a
    // host; making them here keeps that one-time allocation out of tests that count allocations.
    {
        gam::DomainObserver firstObserver;
    }
    const int result = RUN_ALL_TESTS();
    juce::File(juce::String(std::getenv("HOME"))).deleteRecursively();
    return result;
}
