/*
 * Adds a checkbox image to the on/off button and keeps the two in step. The base class handles the
 * press and the caption; this class stretches the mouse area over the whole row and forwards
 * checked state and visibility to the image. The image is a third sibling in the same parent,
 * placed by the page's own checkbox rule.
 */
#include "CGKWICheckboxOnOffButton.h"

#include "GKOIPageSelection.h"

namespace
{
juce::Rectangle<int> captionBounds(juce::Rectangle<int> row, int offset)
{
    // Moves the left edge and keeps the right one: a row at x 10, 200 wide, with offset 30 gives x
    // 40, 170 wide.
    return row.withLeft(row.getX() + offset);
}
} // namespace

// The base gives label and control the shortened caption bounds; setBounds then widens only the
// control, so the label stays right of the checkbox.
CGKWICheckboxOnOffButton::CGKWICheckboxOnOffButton(juce::Rectangle<int> bounds, int tag,
                                                   const juce::Image& checkbox, const juce::String& caption,
                                                   juce::Component& parent, const juce::Font& font,
                                                   int captionOffset, Listener listener)
    : CGKWIOnOffButton(captionBounds(bounds, captionOffset), tag, caption, parent, font, std::move(listener)),
      checkboxView(checkbox)
{
    // A click anywhere in the row, on the checkbox too, toggles it.
    setBounds(bounds);
    const PageRect row{double(bounds.getX()), double(bounds.getY()), double(bounds.getRight()),
                       double(bounds.getBottom())};
    // The image's size on screen: half its pixels.
    const PageRect box =
        GKOIPageSelection::checkboxRect(row, checkbox.getWidth() / 2.0, checkbox.getHeight() / 2.0);
    checkboxView.setBounds(
        juce::Rectangle<double>(box.left, box.top, box.getWidth(), box.getHeight()).toNearestInt());
    // The image is added after the control and lies over it, so it must let clicks through for the
    // row to receive them.
    checkboxView.setInterceptsMouseClicks(false, false);
    parent.addAndMakeVisible(checkboxView);
}

CGKWICheckboxOnOffButton::~CGKWICheckboxOnOffButton()
{
    if (auto* parent = checkboxView.getParentComponent())
        parent->removeChildComponent(&checkboxView);
}

void CGKWICheckboxOnOffButton::setChecked(bool checked)
{
    // The view has its own copy of the state for painting; the base call recolours the caption.
    // Neither notifies the listener.
    checkboxView.checked = checked;
    CGKWIOnOffButton::setChecked(checked);
    checkboxView.repaint();
}

void CGKWICheckboxOnOffButton::setVisible(bool shouldBeVisible)
{
    checkboxView.setVisible(shouldBeVisible);
    CGKWIOnOffButton::setVisible(shouldBeVisible);
}

void CGKWICheckboxOnOffButton::CheckboxView::paint(juce::Graphics& g)
{
    if (!image.isValid())
        return;
    // Picks the source half: a bitmap 80 pixels high is read from row 0 unchecked and from row 40
    // checked, 40 rows each time.
    const int half = image.getHeight() / 2;
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.drawImage(image, 0, 0, getWidth(), getHeight(), 0, checked ? half : 0, image.getWidth(), half);
}
