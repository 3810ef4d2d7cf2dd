/*
 * Makes a push button whose caption shows the full text, while the stored link is cut to the
 * length limit.
 */
#include "CGKWILinkButton.h"

CGKWILinkButton::CGKWILinkButton(juce::Rectangle<int> bounds, int tag, const std::string& linkText,
                                 juce::Component& parent, const juce::Font& font, Listener listener)
    : CGKWIKickButton(bounds, tag, juce::String::fromUTF8(linkText.c_str()), parent, font,
                      std::move(listener)),
      link(linkText.substr(0, kMaxLinkLength))
{
    // The push button's constructor centred the caption; this must come after it.
    getLabel().setJustificationType(juce::Justification::centredLeft);
}
