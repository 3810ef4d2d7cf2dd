/*
 * Styles a viewport's vertical scroll bar and rescales wheel movement by the height of the content
 * before the base class scrolls.
 */
#include "CGKWIScrollView.h"

#include "WizardLayout.h"
#include "WizardText.h"

CGKWIScrollView::CGKWIScrollView()
{
    setScrollBarsShown(true, true);
    setScrollBarThickness(kScrollbarWidth);
    auto& vertical = getVerticalScrollBar();
    vertical.setColour(juce::ScrollBar::thumbColourId, juce::Colour(wizard::kAccentColour));
    vertical.setColour(juce::ScrollBar::trackColourId, juce::Colour(wizard::kClearColour));
    vertical.setColour(juce::ScrollBar::backgroundColourId, juce::Colour(wizard::kClearColour));
}

void CGKWIScrollView::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The event's details are const, so the scaling works on a copy. With no content the deltas
    // pass through unchanged.
    juce::MouseWheelDetails scaled = wheel;
    if (auto* content = getViewedComponent())
    {
        const auto height = float(content->getHeight());
        scaled.deltaX = wizard::scaleWheelDistance(height, wheel.deltaX);
        scaled.deltaY = wizard::scaleWheelDistance(height, wheel.deltaY);
    }
    juce::Viewport::mouseWheelMove(e, scaled);
}
