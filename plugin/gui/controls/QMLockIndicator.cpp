#include "gui/controls/QMLockIndicator.h"

#include "gui/QMIcons.h"
#include "processor/parameters/QMParameter.h"

QMLockIndicator::QMLockIndicator()
{
    setInterceptsMouseClicks(false, false);
    setColours(juce::Colours::white, juce::Colour(defaultStateLockedColour));
}

QMLockIndicator::~QMLockIndicator() = default;

void QMLockIndicator::setColours(juce::Colour lockedColour, juce::Colour stateLockedColour)
{
    lockedIcon = QMIcons::make(QMIcons::padlock);
    stateLockedIcon = QMIcons::make(QMIcons::padlock);
    if (lockedIcon != nullptr)
        lockedIcon->replaceColour(juce::Colours::black, lockedColour);
    if (stateLockedIcon != nullptr)
        stateLockedIcon->replaceColour(juce::Colours::black, stateLockedColour);
    repaint();
}

void QMLockIndicator::refresh()
{
    if (parameter == nullptr)
        return;
    if (parameter->locked != on || parameter->lockedInState != shownStateLock)
    {
        on = parameter->locked;
        shownStateLock = parameter->lockedInState;
        repaint();
    }
}

void QMLockIndicator::toggleLock()
{
    if (parameter == nullptr)
        return;
    // A state lock only drops on the first toggle; a parameter that is not lockable never locks.
    parameter->locked = !parameter->locked && !parameter->lockedInState && parameter->lockable;
    parameter->lockedInState = false;
    if (parameter->locked != on)
    {
        on = parameter->locked;
        repaint();
    }
}

void QMLockIndicator::paint(juce::Graphics& g)
{
    const juce::Drawable* icon = on ? lockedIcon.get() : (shownStateLock ? stateLockedIcon.get() : nullptr);
    if (icon != nullptr)
        icon->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}
