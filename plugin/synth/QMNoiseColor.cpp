#include "synth/QMNoiseColor.h"

QMNoiseColor::QMNoiseColor()
{
    controlLabels = {"--", "--", "DIGITAL", "S.RATE", "CUTOFF"};
    controlHelp[0] = "Noise mode. Frequency is not used.";
    controlHelp[1] = "Noise mode. Frequency is not used.";
    controlHelp[2] = "Blends between white noise and blocky noise.";
    controlHelp[3] = "Changes the sampling rate on the noise generators.";
    controlHelp[4] = "Applies low- or high-pass filtering to the noise. At 50%, no filtering is applied.";
    centredControls[3] = true;
    supportsUnison = false;
    modeDescription = "This mode provides an extremely traditional noise source. The frequency controls are "
                      "not used, and the unison features are disabled in this mode.";
}
