/*
 * Replaces the usual look of a combo box with a tinted circle and a short text. setIcon has to run
 * first, since paintIcon returns early while the drawables are missing. paint passes the live
 * hover state to paintIcon, which asks getIconFor for the drawable, so the icon can also be drawn
 * for a given hover state.
 */
#include "gui/controls/QMRoundSVGComboBox.h"

#include "gui/QMIcons.h"

namespace
{
const juce::Colour hiddenTextColour{0x00ffffff};
const juce::Colour onColour{0xffecc63b};
const juce::Colour overColour{0xccffffff};
const juce::Colour offColour{0x80ffffff};
const juce::Colour iconTextColour{0xff000000};

std::unique_ptr<juce::Drawable> makeCircle(juce::Colour colour)
{
    auto icon = QMIcons::make(QMIcons::circle);
    icon->replaceColour(juce::Colours::black, colour);
    return icon;
}
} // namespace

QMRoundSVGComboBox::QMRoundSVGComboBox(const juce::String& name) : QMComboBox(name)
{
    // Alpha zero keeps the selected item's text from showing beside the icon.
    setColour(juce::ComboBox::textColourId, hiddenTextColour);
}

QMRoundSVGComboBox::~QMRoundSVGComboBox() = default;

void QMRoundSVGComboBox::setIcon()
{
    iconOn = makeCircle(onColour);
    iconOver = makeCircle(overColour);
    iconOff = makeCircle(offColour);
    iconColour = onColour;
    repaint();
}

const juce::Drawable* QMRoundSVGComboBox::getIconFor(bool mouseOver) const
{
    if (mouseOver)
        return iconOver.get();
    // The index is -1 with nothing selected and 0 for the first item, so both show the off icon.
    return getSelectedItemIndex() < 1 ? iconOff.get() : iconOn.get();
}

void QMRoundSVGComboBox::paintIcon(juce::Graphics& g, bool mouseOver)
{
    const auto* icon = getIconFor(mouseOver);
    if (iconOn == nullptr || icon == nullptr)
        return;
    const juce::Rectangle<float> square((float)(getWidth() - iconSize), 0.0f, (float)iconSize,
                                        (float)iconSize);
    icon->drawWithin(g, square, juce::RectanglePlacement::fillDestination, 1.0f);
    g.setColour(iconTextColour);
    g.setFont(iconTextHeight);
    g.drawText(iconText, square, juce::Justification::centred, false);
}

void QMRoundSVGComboBox::paint(juce::Graphics& g)
{
    paintIcon(g, isMouseOver());
}

void QMRoundSVGComboBox::resized()
{
    juce::ComboBox::resized();
    // The padlock is sized in any case but moved only as a child of this box, because under
    // another parent these coordinates would mean a different place.
    lockIndicator->setSize(QMLockIndicator::controlSize, QMLockIndicator::controlSize);
    if (lockIndicator->getParentComponent() == this)
        lockIndicator->setTopLeftPosition(0, lockIndicatorY);
}

void QMRoundSVGComboBox::lookAndFeelChanged()
{
    juce::ComboBox::lookAndFeelChanged();
}

int QMRoundSVGComboBox::getPopupItemHeight()
{
    return popupItemHeight;
}
