/*
 * Defines the default width, hidden and per instance, starting at 0.
 */
#include "QMOptionDefaultWindowWidth.h"

QMOptionDefaultWindowWidth::QMOptionDefaultWindowWidth()
{
    define("DefaultWidth", "Default Width", "Default Width. Should not be visible.", 0.0f, true, true);
}
