#include "synth/QMOscPulsar.h"

QMOscPulsar::QMOscPulsar()
{
    controlLabels = {"TUNE", "WINDOW", "FORMANT", "PROB", "MASK"};
    controlHelp[0] = "Sets the frequency of the internal sine oscillator for each grain.";
    controlHelp[1] = "Sets the rate of generation for new grain windows.";
    controlHelp[2] = "Sets the shape of the grain window.";
    controlHelp[3] = "Sets the likelihood that each window will be silent each cycle.";
    controlHelp[4] = "Generates a Euclidean masking pattern for the window.";
    centredControls[3] = true;
    modeDescription =
        "Pulsar synthesis is a classic mode of granular synthesis. A sine wave oscillator is enveloped by a "
        "series of windows. This windows can be applied uniformly, randomly, or through the use of other "
        "algorithms. In this implementation, the uniform window stream can be masked randomly or through "
        "micro Euclidean rhythms. In stereo mode, the Euclidean mask will be inverted between the two "
        "channels and the random chance will be independent.";
}
