/*
 * Mirrors a parameter's locked and lockedInState flags as a padlock. refresh copies the flags into
 * on and shownStateLock and repaints when they differ; paint reads only those copies, so a flag
 * changed elsewhere shows after the next refresh. toggleLock changes the parameter's flags itself.
 */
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
    // Most padlocks are never shown: the icons are parsed when first painted.
    lockedIconColour = lockedColour;
    stateLockedIconColour = stateLockedColour;
    // Dropped rather than recoloured: iconFor replaces black, which an icon already coloured may
    // no longer contain.
    lockedIcon.reset();
    stateLockedIcon.reset();
    repaint();
}

const juce::Drawable* QMLockIndicator::iconFor(bool stateLock)
{
    auto& icon = stateLock ? stateLockedIcon : lockedIcon;
    if (icon == nullptr)
    {
        icon = QMIcons::make(QMIcons::padlock);
        if (icon != nullptr)
            icon->replaceColour(juce::Colours::black, stateLock ? stateLockedIconColour : lockedIconColour);
    }
    return icon.get();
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
    // Must follow the line above, which reads the flag; cleared earlier, a lockable parameter
    // under a state lock would lock at once instead of being released.
    parameter->lockedInState = false;
    if (parameter->locked != on)
    {
        on = parameter->locked;
        repaint();
    }
}

void QMLockIndicator::paint(juce::Graphics& g)
{
    // A full lock wins when both flags are set; with neither, nothing is drawn.
    const juce::Drawable* icon = on ? iconFor(false) : (shownStateLock ? iconFor(true) : nullptr);
    if (icon != nullptr)
        icon->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}
