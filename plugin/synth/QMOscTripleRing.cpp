#include "synth/QMOscTripleRing.h"

QMOscTripleRing::QMOscTripleRing()
{
    controlLabels = {"SINE 1", "SINE 2", "SINE 3", "ANALOG", "SHAPE"};
    controlHelp[0] = "Sets the frequency of the first sine oscillator.";
    controlHelp[1] = "Sets the frequency of the second sine oscillator as an interval from the first.";
    controlHelp[2] = "Sets the frequency of the third sine oscillator as a percentage of the first.";
    controlHelp[3] = "Crossfade between a digital multiplication ring modulator model and a more analog one "
                     "based on diode simulation.";
    controlHelp[4] = "Applies a Vesk waveshaper to the final waveform mix.";
    centredControls[1] = true;
    modeDescription =
        "This simple algorithm takes three sine waves and ring modulates them together. Despite its "
        "simplicity, it can create a wide range of timbres that compare to FM synthesis. In stereo mode, the "
        "third sine oscillator is used to pan the final waveform around the stereo field.";
}
