/*
 * Defines the tooltip option: on unless the options file says otherwise, visible, not per
 * instance.
 */
#include "QMOptionTooltips.h"

QMOptionTooltips::QMOptionTooltips()
{
    define("EnableTooltips", "Enable Tooltips",
           "When enabled, helpful hints will appear when holding your mouse cursor above interface controls, "
           "such as this one!",
           1.0f, false, false);
}
