#pragma once

#include "CGKWICaptionedButton.h"

// A toggle with a left-aligned caption that turns light blue when checked or under the mouse. A left
// press released over it flips the value and notifies.
class CGKWIOnOffButton : public CGKWICaptionedButton
{
public:
    CGKWIOnOffButton(juce::Rectangle<int> bounds, int tag, const juce::String& caption,
                     juce::Component& parent, const juce::Font& font, Listener listener);

    virtual void setChecked(bool checked);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    bool tracking = false;
};
