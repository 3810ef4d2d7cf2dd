#include "synth/QMOscFM.h"

QMOscFM::QMOscFM()
{
    controlLabels = {"CARRIER", "MOD", "INDEX", "MOD FB", "CAR FB"};
    controlHelp[0] = "Sets the frequency of the carrier oscillator.";
    controlHelp[1] = "Sets the frequency of the modulator oscillator.";
    controlHelp[2] = "Sets the depth of frequency modulation.";
    controlHelp[3] = "Sets the depth of self phase-modulation on the modulator oscillator.";
    controlHelp[4] = "Sets the depth of self phase-modulation on the carrier oscillator.";
    modeDescription =
        "Straightforward 2-operator FM synthesis. The two operators additionally have feedback controls for "
        "self phase-modulation. In stereo mode, the modulation signal is inverted between the two channels.";
}
