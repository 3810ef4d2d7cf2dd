#include "synth/QMOscSumSyn.h"

QMOscSumSyn::QMOscSumSyn()
{
    controlLabels = {"TUNE", "SUB", "BRIGHT", "PM", "BLEND"};
    controlHelp[2] = "This is a complex parameter that changes the timbre of the output through various "
                     "internal interactions.";
    controlHelp[3] =
        "Sets the depth of phase-modulation for the primary sine waveform from the second sine oscillator.";
    controlHelp[4] =
        "Crossfade between a phase-modulated sine and a stable saw waveform for the primary oscillator.";
    centredControls[3] = true;
    modeDescription = "This mode is an implementation of Summation Synthesis. This implementation features a "
                      "lot of our own modifications. In this mode, three sine waves are used to create "
                      "extremely complex timbres through a deep mix of phase modulation and wave shaping.";
}
