/*
 * Builds the About panel at a fixed size and the dialog that shows it. The panel's constructor
 * places every child, while paint draws only the black ground and the logo beneath them. The
 * dialog owns the panel and, once claimFocus is called, runs a timer that repeats the focus
 * request until it succeeds, runs out or the window goes.
 */
#include "editor/QMCredits.h"

#include "editor/QMEditorArt.h"
#include "gui/QMEmbeddedTypefaces.h"

namespace
{
constexpr float labelFontHeight = 15.0f;
const juce::Rectangle<float> logoArea(22.0f, 9.0f, 562.0f, 100.0f);
} // namespace

QMCredits::QMCredits()
{
    // Both panels are added before the labels, because later children are drawn over earlier ones.
    rightPanel.setBounds(196, 117, 388, 144);
    leftPanel.setBounds(16, 117, 164, 144);
    for (auto* panel : {&rightPanel, &leftPanel})
    {
        panel->setColour(juce::Slider::backgroundColourId, juce::Colour(panelColour));
        addAndMakeVisible(*panel);
    }
    authorsLabel.setBounds(16, 113, 164, 132);
    authorsLabel.setText("by\nMira Tovenko\nJalo Brandt\nEsa Kuvaja", juce::dontSendNotification);
    thanksLabel.setBounds(200, 111, 384, 140);
    thanksLabel.setText("Thanks: Anni Holm, Pieter Vos, Rasa Lind, Tomas Ek, Ilse Mora, the beta testers and "
                        "everyone who sent us a preset",
                        juce::dontSendNotification);
    addAndMakeVisible(authorsLabel);
    addAndMakeVisible(thanksLabel);

    footer.setBounds(panelMargin, footerY, panelWidth - 2 * panelMargin, footerHeight);
    footer.setBackgroundColour(juce::Colour(panelColour));
    footer.setTextColour(juce::Colours::white);
    addAndMakeVisible(footer);

    versionLabel.setBounds(496, 8, 96, 24);
    versionLabel.setText("1.3.0", juce::dontSendNotification);
    addAndMakeVisible(versionLabel);

    logo = QMEditorArt::make(QMEditorArt::Image::makerLogo);
    // The artwork is black and would vanish on the black ground that paint fills in.
    if (logo != nullptr)
        logo->replaceColour(juce::Colours::black, juce::Colours::white);

    const auto font = getEmbeddedRegularTypeface();
    for (auto* label : {&authorsLabel, &thanksLabel, &versionLabel})
    {
        label->setJustificationType(juce::Justification::centred);
        label->setEditable(false, false, false);
        label->setColour(juce::Label::textColourId, juce::Colours::white);
        label->setFont(font.withHeight(labelFontHeight));
    }
    footer.setFonts(font);
    setSize(panelWidth, panelHeight);
}

QMCredits::~QMCredits() = default;

void QMCredits::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
    if (logo != nullptr)
        logo->drawWithin(g, logoArea,
                         juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                         1.0f);
}

QMCreditsWindow::QMCreditsWindow() : juce::DialogWindow("About", juce::Colour(backgroundColour), true, false)
{
    // The window deletes this content itself, and true makes it take the panel's size: 600 by 262
    // + 128 + 16 = 406.
    setContentOwned(new QMCredits(), true);
    setUsingNativeTitleBar(true);
    setAlwaysOnTop(true);
}

void QMCreditsWindow::closeButtonPressed()
{
    stopTimer();
    if (isOnDesktop())
        removeFromDesktop();
    setVisible(false);
}

void QMCreditsWindow::claimFocus()
{
    // Call this after the window is visible and on the desktop; otherwise the first tick finds it
    // not showing and gives up. Calling again restarts the count.
    checksLeft = focusChecks;
    toFront(true);
    grabKeyboardFocus();
    startTimer(focusCheckMs);
}

void QMCreditsWindow::timerCallback()
{
    auto* peer = getPeer();
    // The count drops only when the other tests fail. From 10, nine ticks repeat the request and
    // the tenth stops, about a second in. Stopping once focused lets the user move to another
    // window without this one pulling the focus back.
    if (!isShowing() || peer == nullptr || peer->isFocused() || --checksLeft <= 0)
    {
        stopTimer();
        return;
    }
    // Only a mapped window can take the focus, so the request is repeated until it is on the screen.
    toFront(true);
}
