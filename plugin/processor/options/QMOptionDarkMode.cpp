/*
 * Defines the colour-scheme option: dark at first, visible, not per instance.
 */
#include "QMOptionDarkMode.h"

QMOptionDarkMode::QMOptionDarkMode()
{
    define("DarkMode", "Use Dark Skin", "Toggles the interface between dark and light color schemes.", 1.0f,
           false, false);
}
