/*
 * Sets the labels, help and description of the sine superoscillator and switches unison off; the
 * sound itself comes from the shared base.
 */
#include "synth/QMOscSupersine.h"

QMOscSupersine::QMOscSupersine()
{
    controlLabels = {"TUNE", "SUB", "OSCS", "DEPTH", "BLEND"};
    // Help entries 0 and 1 aren't written here, so TUNE and SUB keep the text the base left.
    controlHelp[2] = "Set the number of active oscillators in the swarm.";
    controlHelp[3] = "Set the frequency variation between the swarm oscillators.";
    controlHelp[4] = "Crossfade between the primary + SUB oscillators and the swarm oscillators.";
    centredControls[3] = true;
    supportsUnison = false;
    modeDescription = "The superoscillator modes create dense, moving timbres by creating a stack of "
                      "oscillators. The main and SUB oscillators make up the primary sound, while the rest "
                      "of the oscillators are called the swarm. The unison features are disabled for the "
                      "superoscillator modes. In this mode, the oscillators are all sine waves.";
}
