/*
 * Fills in the description of the saw superoscillator. The class adds nothing but this
 * constructor, so its sound and controls come from the shared base.
 */
#include "synth/QMOscSupersaw.h"

QMOscSupersaw::QMOscSupersaw()
{
    modeDescription =
        "The superoscillator modes create dense, moving timbres by creating a stack of oscillators. The main "
        "and SUB oscillators make up the primary sound, while the rest of the oscillators are called the "
        "swarm. The unison features are disabled for the superoscillator modes. In this mode, the "
        "oscillators are all anti-aliased saw oscillators.";
}
