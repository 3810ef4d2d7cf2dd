/*
 * Adds two arrow buttons to the combo box that step through its items. A click goes through
 * buttonClicked to step, which selects the neighbouring item and writes it to the parameter in the
 * same call. Both arrows share arrowColour, which must match what they show, because
 * setArrowColour replaces only that colour.
 */
#include "gui/controls/QMComboBoxLR.h"

#include "gui/QMIcons.h"

namespace
{
const juce::Colour initialArrowColour{0xff008000};
}

QMComboBoxLR::QMComboBoxLR(const juce::String& name)
    : QMComboBox(name),
      leftButton(std::make_unique<juce::DrawableButton>("l", juce::DrawableButton::ImageOnButtonBackground)),
      rightButton(std::make_unique<juce::DrawableButton>("r", juce::DrawableButton::ImageOnButtonBackground))
{
    addAndMakeVisible(*leftButton);
    addAndMakeVisible(*rightButton);
    leftArrow = QMIcons::make(QMIcons::chevronLeft);
    rightArrow = QMIcons::make(QMIcons::chevronRight);
    arrowColour = juce::Colours::black;
    setArrowColour(juce::Colours::white);
    leftButton->setImages(leftArrow.get());
    rightButton->setImages(rightArrow.get());
    setArrowColour(initialArrowColour);
    leftButton->addListener(this);
    rightButton->addListener(this);
}

QMComboBoxLR::~QMComboBoxLR()
{
    leftButton->removeListener(this);
    rightButton->removeListener(this);
}

void QMComboBoxLR::setArrowColour(juce::Colour colour)
{
    leftArrow->replaceColour(arrowColour, colour);
    rightArrow->replaceColour(arrowColour, colour);
    arrowColour = colour;
    // The buttons hold copies of the drawables, so a new colour shows only once the images are set
    // again.
    leftButton->setImages(leftArrow.get());
    rightButton->setImages(rightArrow.get());
}

void QMComboBoxLR::buttonClicked(juce::Button* button)
{
    if (button == leftButton.get())
        step(true);
    else if (button == rightButton.get())
        step(false);
}

void QMComboBoxLR::step(bool towardsLeft)
{
    // With lastItemIndex 3, right from 3 gives 4 and wraps to 0; left from 0 gives -1 and wraps to
    // 3. Without a selection the index is -1, so right picks 0.
    int i = getSelectedItemIndex();
    if (towardsLeft)
    {
        --i;
        if (i < 0)
            i = lastItemIndex;
    }
    else
    {
        ++i;
        if (i > lastItemIndex)
            i = 0;
    }
    setSelectedItemIndex(i, juce::sendNotificationAsync);
    selectedIndex = getSelectedItemIndex();
    pendingUserChange = true;
    sendValueToParameter();
}

void QMComboBoxLR::resized()
{
    QMComboBox::resized();
    const float half = (float)getHeight() * 0.5f;
    // At 200 x 25, half is 12.5 and h is 12: the left button covers x 175 to 187, the right one
    // 188 to 200.
    const int h = (int)half;
    leftButton->setSize(h, getHeight());
    rightButton->setSize(h, getHeight());
    leftButton->setTopRightPosition((int)((float)getWidth() - half), 0);
    rightButton->setTopRightPosition(getWidth(), 0);
    leftButton->toFront(false);
    rightButton->toFront(false);
}
