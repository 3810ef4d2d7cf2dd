#include "synth/QMOscSquarestack.h"

QMOscSquarestack::QMOscSquarestack()
{
    controlLabels = {"SQR 1", "SQR 2", "PW 1", "BLEND", "PW 2"};
    controlHelp[0] = "Changes the frequency of the first square wave.";
    controlHelp[1] = "Changes the frequency of the second square wave as an offset from the first.";
    controlHelp[2] = "Changes the pulse width of the first square wave.";
    controlHelp[3] = "Crossfade between the two square waves.";
    controlHelp[4] = "Changes the pulse width of the second square wave.";
    centredControls[1] = true;
    centredControls[2] = true;
    centredControls[3] = true;
    modeDescription =
        "In this mode, two anti-aliased square oscillators are stacked together. Each oscillator has "
        "independent tuning and pulse width. In stereo mode, two more oscillators are introduced, but the "
        "pulse width controls are swapped on the second pair.";
}
