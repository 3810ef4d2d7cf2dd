#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class InstallerWindow;

// The wizard as a JUCE application: one window, ended by the page flow or by closing the window.
class InstallerApplication : public juce::JUCEApplication
{
public:
    InstallerApplication();
    ~InstallerApplication() override;

    const juce::String getApplicationName() override { return "Ruzodudov Installer"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

    // Runs the application's message loop; returns when it ends.
    static int run(int argc, char** argv);

private:
    std::unique_ptr<InstallerWindow> window;
};
