/*
 * Fills in the description of the two-triangle mode; everything else is inherited.
 */
#include "synth/QMOscSimpleTri.h"

QMOscSimpleTri::QMOscSimpleTri()
{
    modeDescription = "Two triangle oscillators with variable frequency.";
}
