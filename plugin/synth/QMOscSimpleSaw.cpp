#include "synth/QMOscSimpleSaw.h"

QMOscSimpleSaw::QMOscSimpleSaw()
{
    controlLabels = {"TUNE", "SUB", "--", "--", "--"};
    centredControls[1] = true;
    centredControls[2] = true;
    centredControls[3] = true;
    modeDescription = "Two sawtooth oscillators with variable frequency.";
}
