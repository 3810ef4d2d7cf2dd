#pragma once

#include "editor/QMCredits.h"
#include "gui/QMLoadSaveButtonLookFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The maker's logo in the panel's corner; an invisible "about" button over it shows or hides the About
// window.
class QMLogo : public juce::Component, public juce::Button::Listener
{
public:
    QMLogo();
    ~QMLogo() override;

    void setLogoColour(juce::Colour colour);
    void paint(juce::Graphics& g) override;
    void resized() override {}
    void buttonClicked(juce::Button* button) override;
    // Takes the About window off the desktop (the editor closes).
    void hideCredits();

    juce::TextButton& getAboutButton() noexcept { return *aboutButton; }
    QMCreditsWindow& getCreditsWindow() noexcept { return *creditsWindow; }
    juce::Colour getAppliedColour() const noexcept { return appliedColour; }

private:
    std::unique_ptr<QMLoadSaveButtonLookFeel> buttonLook;
    juce::Colour wantedColour{0xff000000}, appliedColour{0xff000000};
    std::unique_ptr<QMCreditsWindow> creditsWindow;
    std::unique_ptr<juce::TextButton> aboutButton;
    std::unique_ptr<juce::Drawable> logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMLogo)
};
