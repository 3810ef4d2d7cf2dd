/*
 * Paints a lamp as a filled background with a smaller square on top, ignoring hover; clicks do not
 * toggle it.
 */
#include "gui/controls/QMTriggerButton.h"

QMTriggerButton::QMTriggerButton(const juce::String& name)
    : juce::DrawableButton(name, juce::DrawableButton::ImageOnButtonBackground)
{
    setClickingTogglesState(false);
}

QMTriggerButton::~QMTriggerButton() = default;

void QMTriggerButton::paintButton(juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    g.fillAll(findColour(juce::Label::textColourId));
    // isColourSpecified looks only at this button's own colours, so a slider colour from the look
    // and feel does not replace the default square.
    auto c = isColourSpecified(juce::Slider::rotarySliderFillColourId)
                 ? findColour(juce::Slider::rotarySliderFillColourId)
                 : juce::Colour(defaultSquareColour);
    if (shouldDrawButtonAsDown || getToggleState())
        c = juce::Colour(activeSquareColour);
    g.setColour(c);
    g.fillRect(inset, inset, getWidth() - 2 * inset, getHeight() - 2 * inset);
}
