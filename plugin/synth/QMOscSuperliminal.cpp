#include "synth/QMOscSuperliminal.h"

QMOscSuperliminal::QMOscSuperliminal()
{
    controlLabels = {"TUNE", "SUB", "DEPTH", "SHAPE", "SPLIT"};
    controlHelp[2] = "Set the frequency variation between the swarm oscillators.";
    controlHelp[3] = "Set the amount of Vesk waveshaping that occurs on each oscillator.";
    controlHelp[4] = "Set the amount of Vesk splitting that occurs on each oscillator.";
    supportsUnison = false;
    modeDescription = "This is a hybrid between the Subliminal oscillator mode and the various "
                      "superoscillator modes. The unison features are disabled for this mode.";
}
