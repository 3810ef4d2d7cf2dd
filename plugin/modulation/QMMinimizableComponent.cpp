/*
 * Keeps two stored sizes and switches the component between them. Storing a size resizes nothing:
 * it takes effect at the next setMinimised call, cut to whole pixels.
 */
#include "modulation/QMMinimizableComponent.h"

void QMMinimizableComponent::setMinimised(bool shouldBeMinimised, bool)
{
    minimised = shouldBeMinimised;
    if (minimised)
        setSize((int)minimisedWidth, (int)minimisedHeight);
    else
        setSize((int)fullWidth, (int)fullHeight);
}

void QMMinimizableComponent::setFullSize(float width, float height)
{
    fullWidth = width;
    fullHeight = height;
    sizesStored = true;
}

void QMMinimizableComponent::setMinimisedSize(float width, float height)
{
    minimisedWidth = width;
    minimisedHeight = height;
}
