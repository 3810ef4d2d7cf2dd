#include "synth/QMOscVOSIM.h"

QMOscVOSIM::QMOscVOSIM()
{
    controlLabels = {"TUNE", "PARTIAL 1", "PARTIAL 2", "BLEND", "PARTIAL FM"};
    controlHelp[0] =
        "Sets the frequency of the sawtooth envelope, which is the most dominantly heard frequency.";
    controlHelp[1] = "Sets the frequency of the first internal sine oscillator.";
    controlHelp[2] = "Sets the frequency of the second internal sine oscillator.";
    controlHelp[3] = "Crossfade between the two partials.";
    controlHelp[4] = "Sets the depth of frequency modulation between the two partials.";
    centredControls[1] = true;
    centredControls[2] = true;
    modeDescription = "This mode implements VOSIM synthesis, a type of granular synthesis used for creating "
                      "vocal tones. Two high-frequency sine waves are enveloped by a lower frequency saw "
                      "wave, to which they are additionally phase-locked.";
}
