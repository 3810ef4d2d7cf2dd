#pragma once

#include "CGKWIKickButton.h"

#include <string>

// A push button over a link in the licence text; it keeps the link it opens (at most 1024 bytes).
class CGKWILinkButton : public CGKWIKickButton
{
public:
    static constexpr size_t kMaxLinkLength = 1024;

    CGKWILinkButton(juce::Rectangle<int> bounds, int tag, const std::string& link, juce::Component& parent,
                    const juce::Font& font, Listener listener);

    const std::string& getLink() const { return link; }

private:
    std::string link;
};
