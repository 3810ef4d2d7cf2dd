/*
 * Lays out an introduction, a row of links and a contact text on a rounded background. Fonts go
 * straight to the children, but colours are only stored by their setters and reach the children in
 * the next paint. Positions follow the width alone; the rows have fixed heights and end at 89 + 38
 * = 127 px, so a lower footer cuts off the contact text.
 */
#include "editor/QMCreditsFooter.h"

#include <cmath>

namespace
{
constexpr float footerFontHeight = 15.0f;
constexpr float cornerSize = 5.0f;

// Nearest integer, halves to even.
int roundEven(double v)
{
    // Relies on the default rounding mode of the floating-point environment: 200.5 gives 200 and
    // 201.5 gives 202.
    return static_cast<int>(std::nearbyint(v));
}

void setUpLink(juce::HyperlinkButton& link, const juce::String& text, const juce::String& address)
{
    link.setButtonText(text);
    link.setURL(juce::URL(address));
    link.setTooltip(address);
}
} // namespace

QMCreditsFooter::QMCreditsFooter()
{
    introLabel.setText(
        TRANS("Visit our site and follow us on social media for news about new products, tutorials, "
              "and exclusive deals! "),
        juce::dontSendNotification);
    contactLabel.setText("hello@ruzodudov.example\n(c) Ruzodudov. Free software under the GNU General Public "
                         "License, version 3.",
                         juce::dontSendNotification);
    for (auto* label : {&introLabel, &contactLabel})
    {
        label->setJustificationType(juce::Justification::centred);
        label->setEditable(false, false, false);
    }
    setUpLink(siteLink, "ruzodudov.example", juce::String(siteAddress) + "/");
    setUpLink(facebookLink, "Facebook", "https://facebook.example/ruzodudov");
    setUpLink(twitterLink, "Twitter", "https://twitter.example/ruzodudov");
    setUpLink(instagramLink, "Instagram", "https://instagram.example/ruzodudov");
    addAndMakeVisible(introLabel);
    for (auto* link : {&siteLink, &facebookLink, &twitterLink, &instagramLink})
        addAndMakeVisible(*link);
    addAndMakeVisible(contactLabel);
    // Setting the size runs resized(), so the children get bounds even before an owner chooses its
    // own size.
    setSize(400, 130);
}

QMCreditsFooter::~QMCreditsFooter() = default;

void QMCreditsFooter::setBackgroundColour(juce::Colour colour)
{
    backgroundColour = colour;
    repaint();
}

void QMCreditsFooter::setTextColour(juce::Colour colour)
{
    textColour = colour;
    repaint();
}

void QMCreditsFooter::setFonts(juce::Font font)
{
    introLabel.setFont(font.withHeight(footerFontHeight));
    contactLabel.setFont(font.withHeight(footerFontHeight));
    // With true the link fits its font to its own height, so no height is set here as it is for
    // the labels.
    for (auto* link : {&siteLink, &facebookLink, &twitterLink, &instagramLink})
        link->setFont(font, true, juce::Justification::centred);
}

void QMCreditsFooter::resized()
{
    const double w = getWidth();
    const int fullWidth = roundEven(w);
    // Zero for even widths; an odd width can shift the labels by a pixel: 403 gives 202 - 201 = 1.
    const int centredX = roundEven(w * 0.5) - fullWidth / 2;
    introLabel.setBounds(centredX, 0, fullWidth, 40);
    // Each link is centred on a fraction of the width by taking off half its own width. At 568 px
    // the lower three have centres 189, 284 and 379, so they start at 154, 257 and 344.
    siteLink.setBounds(roundEven(w * 0.5) - 67, 35, 134, 22);
    facebookLink.setBounds(roundEven(w * 0.3327) - 35, 55, 70, 22);
    twitterLink.setBounds(roundEven(w * 0.5) - 27, 55, 54, 22);
    instagramLink.setBounds(roundEven(w * 0.6672) - 35, 55, 70, 22);
    contactLabel.setBounds(centredX, 89, fullWidth, 38);
}

void QMCreditsFooter::paint(juce::Graphics& g)
{
    // A parent paints before its children, so colours set here already show in the same pass.
    introLabel.setColour(juce::Label::textColourId, textColour);
    contactLabel.setColour(juce::Label::textColourId, textColour);
    for (auto* link : {&siteLink, &facebookLink, &twitterLink, &instagramLink})
        link->setColour(juce::HyperlinkButton::textColourId, textColour);
    g.setColour(backgroundColour);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), cornerSize);
}
