/*
 * Turns a left press and release into a pulse for the listener. While the press is tracked, value
 * says whether the pointer is over the button, and the release reads it to choose between 1 then
 * 0, or 0 alone.
 */
#include "CGKWIKickButton.h"

#include "WizardLayout.h"

CGKWIKickButton::CGKWIKickButton(juce::Rectangle<int> bounds, int tag, const juce::String& caption,
                                 juce::Component& parent, const juce::Font& font, Listener listener)
    : CGKWICaptionedButton(bounds, tag, caption, parent, font, juce::Justification::centred,
                           std::move(listener))
{
    using namespace wizard;
    setColors(juce::Colour(kAccentColour), juce::Colour(kHoverColour), juce::Colour(kTextColour),
              juce::Colour(kTextColour), juce::Colour(kClearColour));
}

void CGKWIKickButton::mouseDown(const juce::MouseEvent& e)
{
    tracking = e.mods.isLeftButtonDown();
    if (tracking)
        value = 1.0f;
}

void CGKWIKickButton::mouseDrag(const juce::MouseEvent& e)
{
    // Dragging out and back in restores 1, so only the last position before the release counts.
    if (tracking)
        value = getLocalBounds().contains(e.getPosition()) ? 1.0f : 0.0f;
}

void CGKWIKickButton::mouseUp(const juce::MouseEvent&)
{
    if (!tracking)
        return;
    tracking = false;
    if (value > 0.0f)
        notify(1.0f);
    // Also resets value to 0. The button must outlive the listener's first call, as its members
    // are used again here.
    notify(0.0f);
}
