#pragma once

#include "InstallerClock.h"
#include "InstallerFonts.h"
#include "InstallerPageView.h"
#include "OfflineInstallerUI.h"
#include "SystemInstallerBackend.h"
#include "WizardHost.h"

#include <array>
#include <memory>

// The wizard's window: 600 x 386 inside its frame, centred, not resizable. It shows the pages, runs
// the 50 ms idle call, and ends the message loop when the flow quits or the window is closed.
class InstallerWindow : public juce::DocumentWindow, private WizardHost, private juce::Timer
{
public:
    static constexpr int kIdleIntervalMs = 50;

    InstallerWindow();
    ~InstallerWindow() override;

    void closeButtonPressed() override;

private:
    void pageChanged(PageId page) override;
    void quit() override;
    void openLink(const std::string& link) override;
    void browseForFolder(const std::string& title, const std::string& initialFolder) override;
    void reportFailure(const std::string& message) override;
    void timerCallback() override;

    InstallerPageView* findView(PageId page);

    // The page logic and what its workers use. A worker is never joined, so these stay until the process
    // ends, even after the window has gone.
    struct Wizard
    {
        Wizard(WizardHost& host, std::string licence) : ui(host, backend, clock, std::move(licence)) {}
        SystemInstallerBackend backend;
        SteadyInstallerClock clock;
        OfflineInstallerUI ui;
    };

    InstallerFonts fonts;
    juce::Image logo, checkbox;
    Wizard& wizard;
    OfflineInstallerUI& ui;
    juce::Component pageHolder;
    std::array<std::unique_ptr<InstallerPageView>, 8> views;
    std::unique_ptr<juce::FileChooser> chooser;
};
