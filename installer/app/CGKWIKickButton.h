#pragma once

#include "CGKWICaptionedButton.h"

// The push button: a centred caption on a blue background that lightens under the mouse. A left press
// released over the button notifies with 1 and then 0; released elsewhere, with 0 only.
class CGKWIKickButton : public CGKWICaptionedButton
{
public:
    CGKWIKickButton(juce::Rectangle<int> bounds, int tag, const juce::String& caption,
                    juce::Component& parent, const juce::Font& font, Listener listener);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    bool tracking = false;
};
