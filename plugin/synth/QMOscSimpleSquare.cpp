/*
 * Fills in the description of the two-square mode, whose width is fixed; everything else is
 * inherited.
 */
#include "synth/QMOscSimpleSquare.h"

QMOscSimpleSquare::QMOscSimpleSquare()
{
    modeDescription = "Two static-width square oscillators with variable frequency. For a more expensive "
                      "mode with PW control and blending, use Smokestack.";
}
