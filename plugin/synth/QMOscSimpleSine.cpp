#include "synth/QMOscSimpleSine.h"

QMOscSimpleSine::QMOscSimpleSine()
{
    controlLabels = {"TUNE", "SUB", "--", "--", "--"};
    centredControls[1] = true;
    centredControls[2] = true;
    centredControls[3] = true;
    modeDescription = "Two sine oscillators with variable frequency.";
}
