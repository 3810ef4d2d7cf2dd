/*
 * Builds a clickable caption from two siblings in one parent: a label that paints the text and
 * colours, and this component above it that takes the mouse. Entering and leaving flip a hover
 * flag and recolour the label from the stored colours. Subclasses decide when a click counts and
 * report it through notify, which hands tag and value to the listener.
 */
#include "CGKWICaptionedButton.h"

CGKWICaptionedButton::CGKWICaptionedButton(juce::Rectangle<int> bounds, int tag, const juce::String& caption,
                                           juce::Component& parent, const juce::Font& font,
                                           juce::Justification alignment, Listener listener)
    : tag(tag), listener(std::move(listener))
{
    label.setText(caption, juce::dontSendNotification);
    label.setBounds(bounds);
    label.setFont(font);
    label.setJustificationType(alignment);
    label.setBorderSize({});
    label.setInterceptsMouseClicks(false, false);
    setBounds(bounds);
    // The label first, so the control lies over it and takes the mouse.
    parent.addAndMakeVisible(label);
    parent.addChildComponent(this);
    // addChildComponent leaves the control hidden, so this call shows it. Inside the constructor
    // it runs this class's version, even for a derived object.
    setVisible(true);
}

CGKWICaptionedButton::~CGKWICaptionedButton()
{
    // The parent holds only a pointer to the label, which is a member here. The pointer back is
    // null if the parent went first.
    if (auto* parent = label.getParentComponent())
        parent->removeChildComponent(&label);
}

void CGKWICaptionedButton::setColors(juce::Colour newNormalBackground, juce::Colour newHoverBackground,
                                     juce::Colour newNormalCaption, juce::Colour newHoverCaption,
                                     juce::Colour newFrame)
{
    normalBackground = newNormalBackground;
    hoverBackground = newHoverBackground;
    normalCaption = newNormalCaption;
    hoverCaption = newHoverCaption;
    frame = newFrame;
    label.setColour(juce::Label::backgroundColourId, normalBackground);
    label.setColour(juce::Label::textColourId, normalCaption);
    // The frame has no hover variant, so applyLabelColours leaves the outline alone.
    label.setColour(juce::Label::outlineColourId, frame);
}

void CGKWICaptionedButton::applyLabelColours()
{
    label.setColour(juce::Label::textColourId, hovered ? hoverCaption : normalCaption);
    label.setColour(juce::Label::backgroundColourId, hovered ? hoverBackground : normalBackground);
}

void CGKWICaptionedButton::setVisible(bool shouldBeVisible)
{
    label.setVisible(shouldBeVisible);
    juce::Component::setVisible(shouldBeVisible);
}

void CGKWICaptionedButton::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    applyLabelColours();
}

void CGKWICaptionedButton::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    applyLabelColours();
}

void CGKWICaptionedButton::notify(float newValue)
{
    // Stored before the call, so a listener that asks getValue sees the new value.
    value = newValue;
    // Calling an empty std::function would throw, so a button without a listener only keeps its
    // value.
    if (listener)
        listener(tag, value);
}
