#include "synth/QMOscFMThree.h"

QMOscFMThree::QMOscFMThree()
{
    controlLabels = {"CARRIER", "MOD", "INDEX", "BLEND", "X FM"};
    controlHelp[0] = "Sets the frequency of the carrier oscillators.";
    controlHelp[1] = "Sets the frequency of the two modulator oscillators. The two modulators are set in "
                     "opposite directions as offsets from the carrier.";
    controlHelp[2] = "Sets the depth of frequency modulation on each carrier-modulator pair.";
    controlHelp[3] = "Crossfade between the two carrier-modulator pairs.";
    controlHelp[4] = "Sets the amount of frequency modulation that one carrier-modulator pair introduces "
                     "upon the opposing carrier.";
    centredControls[2] = true;
    modeDescription =
        "Four operator FM synthesis. In this mode, there are two pairs or carriers and modulators. The "
        "modulators share a common frequency control that affects them separately. The FM pairs can be "
        "crossfaded between. Additionally, there is an X FM control that introduces another stage of FM.";
}
