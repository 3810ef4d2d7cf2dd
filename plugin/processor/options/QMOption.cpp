/*
 * Sets up a concrete option in one call, so that its current value and its default start out
 * equal.
 */
#include "QMOption.h"

void QMOption::define(const char* newKey, const char* newTitle, const char* newDescription,
                      float initialValue, bool isPerInstance, bool isHidden)
{
    setKey(newKey);
    setTitle(newTitle);
    setDescription(newDescription);
    setValue(initialValue);
    defaultValue = initialValue;
    perInstance = isPerInstance ? 1 : 0;
    hidden = isHidden ? 1 : 0;
}
