#pragma once

#include "editor/DocumentLink.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The credits' footer: a line about the maker's pages, links to the site and social pages, and the
// contact address with the licence notice.
class QMCreditsFooter : public juce::Component
{
public:
    static constexpr const char* siteAddress = "https://ruzodudov.example";

    QMCreditsFooter();
    ~QMCreditsFooter() override;

    void setBackgroundColour(juce::Colour colour);
    void setTextColour(juce::Colour colour);
    void setFonts(juce::Font font);

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::HyperlinkButton& getSiteLink() noexcept { return siteLink; }
    juce::HyperlinkButton& getFacebookLink() noexcept { return facebookLink; }
    juce::HyperlinkButton& getTwitterLink() noexcept { return twitterLink; }
    juce::HyperlinkButton& getInstagramLink() noexcept { return instagramLink; }
    juce::Label& getIntroLabel() noexcept { return introLabel; }
    juce::Label& getContactLabel() noexcept { return contactLabel; }

private:
    juce::Colour backgroundColour{0x00000000}, textColour{0x00000000};
    juce::Label introLabel;
    DocumentLink siteLink, facebookLink, twitterLink, instagramLink;
    juce::Label contactLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMCreditsFooter)
};
