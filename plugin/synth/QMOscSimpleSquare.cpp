#include "synth/QMOscSimpleSquare.h"

QMOscSimpleSquare::QMOscSimpleSquare()
{
    controlLabels = {"TUNE", "SUB", "--", "--", "--"};
    centredControls[1] = true;
    centredControls[2] = true;
    centredControls[3] = true;
    modeDescription = "Two static-width square oscillators with variable frequency. For a more expensive "
                      "mode with PW control and blending, use Smokestack.";
}
