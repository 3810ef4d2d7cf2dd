/*
 * Paints a grid cell in layers: the playhead disc, the step disc, then the ring. drawToggleButton
 * hands the middle layer to drawTickBox, which picks its colour from the toggle state. The
 * playhead disc must come first, because the step disc covers its middle and leaves a rim 3 pixels
 * wide.
 */
#include "gui/StepSeqButtonSkin.h"

#include "gui/StepSeqButton.h"
#include "processor/QMColourScheme.h"

juce::Colour StepSeqButtonSkin::outlineColour() const
{
    return colourScheme != nullptr ? colourScheme->outline : juce::Colour(0xfffefefe);
}

void StepSeqButtonSkin::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                                         bool down)
{
    const auto w = (float)button.getWidth();
    const auto h = (float)button.getHeight();
    auto* cell = dynamic_cast<StepSeqButton*>(&button);
    // Read once, so disc and ring agree even if the playhead moves during the paint. A toggle of
    // another type gets no highlight.
    const bool current = cell != nullptr && cell->currentStepHighlight.load(std::memory_order_relaxed);
    if (current)
    {
        g.setColour(outlineColour());
        g.fillEllipse(highlightInset, highlightInset, w - 2.0f * highlightInset, h - 2.0f * highlightInset);
    }
    drawTickBox(g, button, 0.0f, 0.0f, w, h, button.getToggleState(), button.isEnabled(), highlighted, down);
    if (current && button.getToggleState())
    {
        g.setColour(juce::Colour(ringColour));
        g.drawEllipse(discInset, discInset, w - 2.0f * discInset, h - 2.0f * discInset, ringThickness);
    }
}

void StepSeqButtonSkin::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w,
                                    float h, bool ticked, bool, bool, bool)
{
    juce::Colour on = colourScheme != nullptr ? colourScheme->accent : juce::Colour(0xffecc63b);
    // Only the direct parent is asked: isColourSpecified does not search further up, so a step
    // colour set on a grandparent has no effect.
    if (auto* parent = component.getParentComponent();
        parent != nullptr && parent->isColourSpecified(stepColourId))
        on = parent->findColour(stepColourId);
    g.setColour(ticked ? on : juce::Colour(offColour));
    g.fillEllipse(x + discInset, y + discInset, w - 2.0f * discInset, h - 2.0f * discInset);
}
