/*
 * Draws two chevrons into images and shows them on image buttons, while the inherited icon buttons
 * stay hidden. A click on an image button is passed on as a click on its hidden counterpart, so
 * stepping and writing stay in QMComboBoxLR. A new colour redraws both images and hands them to
 * the buttons again.
 */
#include "gui/controls/QMComboBoxLR_Large.h"

namespace
{
constexpr float arrowThickness = 4.0f;
constexpr float hoverOpacity = 0.5f;

void drawArrow(juce::Image& image, juce::Colour colour, juce::Line<float> upper, juce::Line<float> lower)
{
    // The soft edges of the old strokes would otherwise show under the new colour.
    image.clear(image.getBounds());
    juce::Graphics g(image);
    g.setColour(colour);
    g.drawLine(upper, arrowThickness);
    g.drawLine(lower, arrowThickness);
}

void showImage(juce::ImageButton& button, const juce::Image& image)
{
    // The button keeps its size and scales the image in proportion; hovered or pressed, it draws
    // the same image at half opacity.
    button.setImages(false, true, true, image, 1.0f, juce::Colours::transparentBlack, image, hoverOpacity,
                     juce::Colours::transparentBlack, image, hoverOpacity, juce::Colours::transparentBlack);
}
} // namespace

QMComboBoxLR_Large::QMComboBoxLR_Large(const juce::String& name)
    : QMComboBoxLR(name), leftImage(juce::Image::ARGB, arrowImageSize, arrowImageSize, true),
      rightImage(juce::Image::ARGB, arrowImageSize, arrowImageSize, true),
      leftImageButton(std::make_unique<juce::ImageButton>()),
      rightImageButton(std::make_unique<juce::ImageButton>())
{
    largeArrowColour = juce::Colour(0xffc0c0c0);
    addAndMakeVisible(*leftImageButton);
    addAndMakeVisible(*rightImageButton);
    leftImageButton->addListener(this);
    rightImageButton->addListener(this);
    // Hidden but kept: buttonClicked passes them to the base class to tell left from right.
    leftButton->setVisible(false);
    rightButton->setVisible(false);
}

QMComboBoxLR_Large::~QMComboBoxLR_Large()
{
    leftImageButton->removeListener(this);
    rightImageButton->removeListener(this);
}

void QMComboBoxLR_Large::setArrowColour(juce::Colour colour)
{
    if (colour == largeArrowColour)
        return;
    largeArrowColour = colour;
    drawArrows();
}

void QMComboBoxLR_Large::drawArrows()
{
    // The strokes of the left arrow run past each other between y 12.6 and 15.4, which closes the
    // tip around the middle, 14. The right arrow mirrors them: 28 - 25.2 = 2.8 and 28 - 4 = 24.
    drawArrow(leftImage, largeArrowColour, {25.2f, 0.0f, 4.0f, 15.4f}, {4.0f, 12.6f, 25.2f, 28.0f});
    drawArrow(rightImage, largeArrowColour, {2.8f, 0.0f, 24.0f, 15.4f}, {24.0f, 12.6f, 2.8f, 28.0f});
    showImage(*leftImageButton, leftImage);
    showImage(*rightImageButton, rightImage);
}

void QMComboBoxLR_Large::buttonClicked(juce::Button* button)
{
    if (button == leftImageButton.get())
        QMComboBoxLR::buttonClicked(leftButton.get());
    else if (button == rightImageButton.get())
        QMComboBoxLR::buttonClicked(rightButton.get());
    else
        QMComboBoxLR::buttonClicked(button);
}

void QMComboBoxLR_Large::resized()
{
    QMComboBoxLR::resized();
    // Only the size is set here, not the position.
    leftImageButton->setSize(arrowButtonSize, arrowButtonSize);
    rightImageButton->setSize(arrowButtonSize, arrowButtonSize);
    // Arrows an owner has placed elsewhere keep the stacking their new parent gives them.
    if (leftImageButton->getParentComponent() == this)
        leftImageButton->toFront(false);
    if (rightImageButton->getParentComponent() == this)
        rightImageButton->toFront(false);
}
