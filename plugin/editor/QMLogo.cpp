/*
 * Draws the maker's logo in a chosen colour under an invisible button that opens and closes the
 * credits. The credits window is created once with the logo and then only shown or hidden, so a
 * click never has to build it.
 */
#include "editor/QMLogo.h"

#include "editor/QMEditorArt.h"

namespace
{
const juce::Rectangle<int> aboutBounds(8, 8, 158, 18);
const juce::Rectangle<float> logoArea(4.0f, 2.0f, 164.0f, 24.0f);
constexpr int initialWidth = 170, initialHeight = 30;
} // namespace

QMLogo::QMLogo()
{
    aboutButton = std::make_unique<juce::TextButton>("About Button");
    addAndMakeVisible(*aboutButton);
    aboutButton->setButtonText(TRANS("about"));
    aboutButton->addListener(this);
    aboutButton->setBounds(aboutBounds);
    logo = QMEditorArt::make(QMEditorArt::Image::makerLogo);
    buttonLook = std::make_unique<QMLoadSaveButtonLookFeel>(juce::Colour(0xff000000));
    buttonLook->fillColour = juce::Colour(0x00000000);
    // Nothing of the button shows: it is a click area over the artwork.
    aboutButton->setColour(juce::TextButton::textColourOffId, juce::Colour(0x00000000));
    aboutButton->setColour(juce::TextButton::textColourOnId, juce::Colour(0x00000000));
    // A component does not own its look-and-feel, so buttonLook has to outlive its use by the
    // button.
    aboutButton->setLookAndFeel(buttonLook.get());
    setSize(initialWidth, initialHeight);
    setLogoColour(wantedColour);
    creditsWindow = std::make_unique<QMCreditsWindow>();
}

QMLogo::~QMLogo()
{
    // Detaches the look first and frees it last, so the button never refers to a deleted one.
    aboutButton->setLookAndFeel(nullptr);
    aboutButton.reset();
    logo.reset();
    creditsWindow.reset();
    buttonLook.reset();
}

void QMLogo::setLogoColour(juce::Colour colour)
{
    wantedColour = colour;
    // replaceColour changes only parts that have exactly the colour given, so appliedColour must
    // record what the artwork has now. Going from black to white and then to red, the second call
    // has to search for white.
    if (logo != nullptr)
        logo->replaceColour(appliedColour, wantedColour);
    appliedColour = wantedColour;
    repaint();
}

void QMLogo::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::black);
    if (logo != nullptr)
    {
        logo->drawWithin(g, logoArea, juce::RectanglePlacement::centred, 1.0f);
        logo->replaceColour(appliedColour, wantedColour);
    }
    appliedColour = wantedColour;
}

void QMLogo::buttonClicked(juce::Button* button)
{
    if (button != aboutButton.get())
        return;
    // Escape only hides the window and leaves it on the desktop: the next click shows it again.
    if (creditsWindow->isShowing())
    {
        hideCredits();
        return;
    }
    // Without a display there is no desktop to show a window on.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;
    // A logo without a parent is its own top-level component; the window then stays where it is.
    auto* top = getTopLevelComponent();
    if (top != nullptr && top != this)
        creditsWindow->centreAroundComponent(top, creditsWindow->getWidth(), creditsWindow->getHeight());
    creditsWindow->setVisible(true);
    creditsWindow->addToDesktop();
    // Comes last because the focus timer stops at its first tick unless the window is visible and
    // on the desktop.
    creditsWindow->claimFocus();
}

void QMLogo::hideCredits()
{
    // A focus timer still running needs no stop here: its next tick finds the window hidden and
    // ends it.
    creditsWindow->setVisible(false);
    if (creditsWindow->isOnDesktop())
        creditsWindow->removeFromDesktop();
}
