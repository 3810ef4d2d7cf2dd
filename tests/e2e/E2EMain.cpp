#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "PluginFixture.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

// The plug-in keeps options, presets and tunings under the user's folders: the run gets a home of its own,
// which the zezi-host child processes inherit, so no test reads or changes the user's files.
static std::string redirectUserFolders()
{
    const std::string root = zezi::e2e::PluginFixture::processFolder().getFullPathName().toStdString();
    const std::string config = root + "/.config";
    const std::string data = root + "/.local/share";
    juce::File(config).createDirectory();
    juce::File(data).createDirectory();
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    return root;
}

// The hosted plug-ins need a JUCE message manager on this thread, as a DAW's message thread.
int main(int argc, char** argv)
{
    // As a DAW's main does: the plug-in's editor thread and ours share Xlib, and an X error (a request
    // about a window already gone) is not fatal to the host.
    XInitThreads();
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    ::testing::InitGoogleTest(&argc, argv);
    const auto home = redirectUserFolders();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        result = RUN_ALL_TESTS();
    }
    juce::File(home).deleteRecursively();
    return result;
}
