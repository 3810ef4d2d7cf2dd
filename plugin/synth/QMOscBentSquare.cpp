#include "synth/QMOscBentSquare.h"

QMOscBentSquare::QMOscBentSquare()
{
    controlLabels = {"TUNE", "SUB", "S.RATE", "PW", "PW SUB"};
    controlHelp[2] = "Sample crush the oscillators. Does not affect the frequency of the oscillators.";
    controlHelp[3] = "Changes the pulse width of the main oscillator.";
    controlHelp[4] = "Changes the pulse width of the SUB oscillator.";
    centredControls[2] = true;
    centredControls[3] = true;
    modeDescription = "In this mode, two aliasing square waves are XORed together and run through a "
                      "samplecrusher. In stereo mode, the oscillators are doubled but the pulse width "
                      "controls are reversed between the sets.";
}
