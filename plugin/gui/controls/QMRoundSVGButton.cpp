/*
 * Draws a toggle as a coloured circle with text on it. setIcon prepares one tinted drawable for
 * each state, and paint picks among them, drawing nothing until all three exist.
 */
#include "gui/controls/QMRoundSVGButton.h"

#include "gui/QMIcons.h"

namespace
{
// Each call makes its own drawable because replaceColour changes it in place; a null icon is
// passed on to paint's check.
std::unique_ptr<juce::Drawable> circleIn(juce::Colour colour)
{
    auto icon = QMIcons::make(QMIcons::circle);
    if (icon != nullptr)
        icon->replaceColour(juce::Colours::black, colour);
    return icon;
}
} // namespace

QMRoundSVGButton::QMRoundSVGButton(const juce::String& name) : QMButton(name)
{
}

QMRoundSVGButton::~QMRoundSVGButton() = default;

void QMRoundSVGButton::setIcon()
{
    iconOn = circleIn(juce::Colour(onColour));
    iconOver = circleIn(juce::Colour(overColour));
    iconOff = circleIn(juce::Colour(offColour));
    repaint();
}

void QMRoundSVGButton::paint(juce::Graphics& g)
{
    if (iconOn == nullptr || iconOver == nullptr || iconOff == nullptr)
        return;
    // Hovering hides the toggle state.
    const auto* icon = isOver() ? iconOver.get() : (getToggleState() ? iconOn.get() : iconOff.get());
    const juce::Rectangle<int> square(getWidth() - iconSize, 0, iconSize, iconSize);
    icon->drawWithin(g, square.toFloat(), juce::RectanglePlacement::fillDestination, 1.0f);
    g.setColour(juce::Colour(iconTextColour));
    g.setFont(iconTextHeight);
    g.drawText(iconText, square, juce::Justification::centred, true);
}
