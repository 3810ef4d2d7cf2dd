/*
 * Keeps an on/off state in value as 1 or 0 and shows it by the caption's colour. A left press
 * released inside reports the flipped value, while setChecked sets state and colour without
 * notifying.
 */
#include "CGKWIOnOffButton.h"

#include "WizardLayout.h"

CGKWIOnOffButton::CGKWIOnOffButton(juce::Rectangle<int> bounds, int tag, const juce::String& caption,
                                   juce::Component& parent, const juce::Font& font, Listener listener)
    : CGKWICaptionedButton(bounds, tag, caption, parent, font, juce::Justification::centredLeft,
                           std::move(listener))
{
    using namespace wizard;
    setColors(juce::Colour(kClearColour), juce::Colour(kClearColour), juce::Colour(kTextColour),
              juce::Colour(kHoverColour), juce::Colour(kClearColour));
}

void CGKWIOnOffButton::setChecked(bool checked)
{
    value = checked ? 1.0f : 0.0f;
    // Changing the stored normal colour, not just the label's, keeps the checked look when the
    // mouse leaves and the normal colours are applied again.
    normalCaption = juce::Colour(checked ? wizard::kHoverColour : wizard::kTextColour);
    getLabel().setColour(juce::Label::textColourId, normalCaption);
}

void CGKWIOnOffButton::mouseDown(const juce::MouseEvent& e)
{
    tracking = e.mods.isLeftButtonDown();
}

void CGKWIOnOffButton::mouseUp(const juce::MouseEvent& e)
{
    if (!tracking)
        return;
    tracking = false;
    // Stores and reports the flipped value only; the checked colour comes from setChecked.
    if (getLocalBounds().contains(e.getPosition()))
        notify(value > 0.5f ? 0.0f : 1.0f);
}
