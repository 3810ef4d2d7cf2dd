#pragma once

#include "editor/QMCreditsFooter.h"
#include "gui/QMRoundedComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The About window's content: the maker's logo, the version, the authors, the thanks and the footer.
class QMCredits : public juce::Component
{
public:
    static constexpr int footerY = 262, footerHeight = 128;
    // The footer (262 + 128) would run 10 px past a 380 px panel and lose its contact line: the panel ends
    // below it with the sides' 16 px margin.
    static constexpr int panelMargin = 16;
    static constexpr int panelWidth = 600, panelHeight = footerY + footerHeight + panelMargin;
    static constexpr juce::uint32 panelColour = 0xff222222;

    QMCredits();
    ~QMCredits() override;

    void paint(juce::Graphics& g) override;
    void resized() override {}

    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    juce::Label& getAuthorsLabel() noexcept { return authorsLabel; }
    juce::Label& getThanksLabel() noexcept { return thanksLabel; }
    QMCreditsFooter& getFooter() noexcept { return footer; }

private:
    QMRoundedComponent rightPanel, leftPanel;
    juce::Label authorsLabel, thanksLabel;
    QMCreditsFooter footer;
    juce::Label versionLabel;
    std::unique_ptr<juce::Drawable> logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMCredits)
};

// The "About" dialog: shows the credits, hides on its close button or Escape, stays on top.
class QMCreditsWindow : public juce::DialogWindow, private juce::Timer
{
public:
    static constexpr juce::uint32 backgroundColour = 0xffff0000;
    // How often, and for how long after it is shown, the window asks for the keyboard focus until it has had
    // it.
    static constexpr int focusCheckMs = 100, focusChecks = 10;

    QMCreditsWindow();
    void closeButtonPressed() override;
    // Asks for the keyboard focus now and again until the window has had it: a window manager that maps the
    // window without focusing it (its focus-stealing rules, or a focus request older than the host's last)
    // would leave the Escape the user types next to another window.
    void claimFocus();

private:
    void timerCallback() override;
    int checksLeft = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMCreditsWindow)
};
