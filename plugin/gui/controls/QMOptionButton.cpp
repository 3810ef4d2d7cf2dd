/*
 * Fills a toggle from its option once, at construction; a stored value other than 0 shows as on,
 * and no listener is told.
 */
#include "gui/controls/QMOptionButton.h"

#include "processor/options/QMOption.h"

QMOptionButton::QMOptionButton(QMOption& o) : juce::ToggleButton(o.getKey()), QMOptionControl(this, &o)
{
    setClickingTogglesState(true);
    setTooltip(o.getDescription());
    setToggleState(o.getValue() != 0.0f, juce::dontSendNotification);
    setButtonText(o.getTitle());
    setColour(juce::Label::textColourId, juce::Colours::white);
}

QMOptionButton::~QMOptionButton() = default;
