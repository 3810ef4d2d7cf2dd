#include "synth/QMOscWavefold.h"

QMOscWavefold::QMOscWavefold()
{
    controlLabels = {"SINE 1", "SINE 2", "FOLD", "BIAS", "BLEND"};
    controlHelp[0] = "Sets the frequency of the first sine wave.";
    controlHelp[1] = "Sets the frequency of the second sine wave.";
    controlHelp[2] = "Sets the intensity of wavefolding applied to the oscillator mix.";
    controlHelp[3] = "Add DC bias to the wavefolder, changing the shape of the waveforms produced.";
    controlHelp[4] = "Set the blend of the two oscillators.";
    centredControls[2] = true;
    centredControls[3] = true;
    modeDescription = "In this mode, two sine wave oscillators are sent through a wavefolder, a type of "
                      "foldover distortion used frequently in modern modular synthesizers.";
}
