#include "synth/QMOscChaos.h"

QMOscChaos::QMOscChaos()
{
    controlLabels = {"TUNE", "SUB", "CHAOS 1", "BLEND", "CHAOS 2"};
    controlHelp[2] = "Determines how much the SUB oscillator can affect the pitch of the main oscillator.";
    controlHelp[3] = "Crossfade between the main oscillator and the SUB oscillator.";
    controlHelp[4] = "Determines how much the main oscillator can affect the pitch of the SUB oscillator.";
    centredControls[2] = true;
    modeDescription = "In this mode, two sine oscillators are chaotically intertwined. Each time an "
                      "oscillator completes a cycle, it changes frequency based on the depth of the CHAOS "
                      "controls and the current amplitude of the other oscillator. When stereo mode is "
                      "activated, four oscillators are used instead and two are placed on each channel.";
}
