/*
 * Defines the output-gain bypass option: off at first, visible and per instance.
 */
#include "QMOptionTrueDUZORBypass.h"

QMOptionTrueDUZORBypass::QMOptionTrueDUZORBypass()
{
    define("TrueDUZORBypass", "True DUZOR Bypass",
           "When enabled, bypassing an effect on the DUZOR row will also bypass its output gain.", 0.0f, true,
           false);
}
