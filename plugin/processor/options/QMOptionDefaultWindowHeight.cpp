/*
 * Defines the default height, hidden and per instance, starting at 0.
 */
#include "QMOptionDefaultWindowHeight.h"

QMOptionDefaultWindowHeight::QMOptionDefaultWindowHeight()
{
    define("DefaultHeight", "Default Height", "Default Height. Should not be visible.", 0.0f, true, true);
}
