#include "gui/controls/QMLockIndicator.h"

#include "processor/parameters/QMParameter.h"

QMLockIndicator::QMLockIndicator()
{
    setInterceptsMouseClicks(false, false);
    setColours(juce::Colours::white, juce::Colour(0xff808080));
}

QMLockIndicator::~QMLockIndicator() = default;

void QMLockIndicator::setColours(juce::Colour, juce::Colour)
{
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
    parameter->locked = !parameter->locked && !parameter->lockedInState && parameter->lockable;
    parameter->lockedInState = false;
    if (parameter->locked != on)
    {
        on = parameter->locked;
        repaint();
    }
}

void QMLockIndicator::paint(juce::Graphics&)
{
}
