#include "synth/QMOscSubliminal.h"

QMOscSubliminal::QMOscSubliminal()
{
    controlLabels = {"TUNE", "MOD", "SHAPE", "SPLIT", "WAVE"};
    controlHelp[1] =
        "Change the frequency of the modulator oscillator as an offset of the primary oscillator.";
    controlHelp[2] =
        "Change how much the modulating oscillator affects the waveshape of the primary oscillator.";
    controlHelp[3] =
        "Change how much the modulating oscillator affects the Vesk Split of the primary oscillator.";
    controlHelp[4] = "Morphs the modulating oscillator between a sine and an anti-aliased square.";
    centredControls[3] = true;
    modeDescription =
        "This mode is a mashup of AM synthesis and our Vesk distortion. The primary oscillator is a sine "
        "wave that runs through the Vesk algorithm. The MOD oscillator is a secondary oscillator that "
        "changes the Vesk parameters at audio rate. In stereo mode, the second instance of Vesk has a "
        "different signal path to create a slight variation on the sound.";
}
