#include "synth/QMOscFMTwo.h"

QMOscFMTwo::QMOscFMTwo()
{
    controlLabels = {"CARRIER", "MOD", "2 > 1", "3 > 1", "3 > 2"};
    controlHelp[0] = "Sets the frequency of the carrier oscillator (oscillator 1).";
    controlHelp[1] = "Sets the frequency of the two modulator oscillators (oscs 2 and 3). The two modulators "
                     "are set in opposite directions as offsets from the carrier.";
    controlHelp[2] = "Sets the depth of frequency modulation from operator 2 to the carrier.";
    controlHelp[3] = "Sets the depth of frequency modulation from operator 3 to the carrier.";
    controlHelp[4] = "Sets the depth of frequency modulation from operator 3 to operator 2.";
    modeDescription = "Three operator FM synthesis. The two modulating oscillators share one frequency "
                      "control that affects them differently.";
}
