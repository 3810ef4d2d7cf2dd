/*
 * Paints a panel background and an optional rule line, and keeps a bold title label near the top
 * right. The constructor sets the label up once and resized() alone places it. paint() reads the
 * public flags and the colour scheme afresh, but they are plain fields, so a change shows only at
 * the next repaint.
 */
#include "gui/QMRoundedComponent.h"

namespace
{
constexpr float titleFontHeight = 14.0f;
const juce::Colour titleColour{0xffd3d3d3};
} // namespace

QMRoundedComponent::QMRoundedComponent() : titleLabel(std::make_unique<juce::Label>())
{
    addAndMakeVisible(*titleLabel);
    titleLabel->setFont(
        juce::Font(juce::Font::getDefaultSansSerifFontName(), titleFontHeight, juce::Font::bold));
    titleLabel->setJustificationType(juce::Justification::right);
    titleLabel->setEditable(false, false, false);
    titleLabel->setColour(juce::Label::textColourId, titleColour);
    titleLabel->setColour(juce::TextEditor::textColourId, titleColour);
    titleLabel->setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
}

QMRoundedComponent::~QMRoundedComponent() = default;

void QMRoundedComponent::resized()
{
    // Starting 110 pixels in from the right with a width of 100 leaves a 10-pixel gap at the right
    // edge.
    titleLabel->setBounds(getWidth() - titleRightOffset, titleY, titleWidth, titleHeight);
}

void QMRoundedComponent::paint(juce::Graphics& g)
{
    const int w = getWidth();
    if (isColourSpecified(juce::Slider::backgroundColourId))
    {
        const int x0 = insetLeft ? sideInset : 0;
        const int right = insetRight ? w - sideInset : w;
        // With w = 200 and both insets this is 184 - 16 = 168; a component narrower than its
        // insets gives zero or less, and then no shape is added.
        const int width = right - x0;
        const int height = getHeight() - bottomGap;
        // One path, so a translucent panel colour is not laid twice under the square top.
        juce::Path panel;
        if (width > 0 && height > 0)
            panel.addRoundedRectangle((float)x0, 0.0f, (float)width, (float)height, cornerSize);
        if (squareTop && width > 0)
            panel.addRectangle(juce::Rectangle<int>(x0, 0, width, squareTopHeight).toFloat());
        g.setColour(findColour(juce::Slider::backgroundColourId));
        g.fillPath(panel);
    }
    // The rule takes its colour from the scheme, so a null scheme means no rule. It ignores the
    // insets and runs the full width.
    if (colourScheme != nullptr && showTitleRule)
    {
        g.setColour(colourScheme->controlBackground);
        g.drawLine(0.0f, (float)titleRuleY, (float)w, (float)titleRuleY, 1.0f);
    }
}
