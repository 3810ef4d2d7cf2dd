#include "synth/QMOscSimpleTri.h"

QMOscSimpleTri::QMOscSimpleTri()
{
    controlLabels = {"TUNE", "SUB", "--", "--", "--"};
    centredControls[1] = true;
    centredControls[2] = true;
    centredControls[3] = true;
    modeDescription = "Two triangle oscillators with variable frequency.";
}
