/*
 * Fills in the description of the two-saw mode; everything else is inherited.
 */
#include "synth/QMOscSimpleSaw.h"

QMOscSimpleSaw::QMOscSimpleSaw()
{
    modeDescription = "Two sawtooth oscillators with variable frequency.";
}
