/*
 * Fills in the description of the two-sine mode; everything else is inherited.
 */
#include "synth/QMOscSimpleSine.h"

QMOscSimpleSine::QMOscSimpleSine()
{
    modeDescription = "Two sine oscillators with variable frequency.";
}
