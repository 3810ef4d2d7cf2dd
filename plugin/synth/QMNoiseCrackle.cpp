#include "synth/QMNoiseCrackle.h"

QMNoiseCrackle::QMNoiseCrackle()
{
    controlLabels = {"FILTER 1", "FILTER 2", "DENSITY", "BROKEN", "FILTERED"};
    controlHelp[0] = "Sets the frequency of the first band-pass filter.";
    controlHelp[1] = "Sets the frequency of the second band-pass filter.";
    controlHelp[2] =
        "Influences the timbre of the Crackle modes. In the regular Crackle mode, raising this will "
        "introduce pops and skips. In Broken mode, this will produce self-oscillations and modem noises.";
    controlHelp[3] = "Crossfade between the original Crackle algorithm and the Broken mode.";
    controlHelp[4] = "Crossfade between the Crackle output and the filtered variation.";
    centredControls[3] = true;
    modeDescription =
        "Crackle is a classic chaotic uGen from SuperCollider. It uses a deterministic, seeded equation to "
        "create hisses, pops, and other pleasant, vinyl-like noises. Besides the standard algorithm, this "
        "mode includes the Broken mode, a variant introduced in an extended collection of these generators. "
        "This Broken mode creates intense trapped-buffer stutter effects and self-oscillations at high Chaos "
        "settings, leading to digital squeals and modem noises. This implementation also includes two "
        "parallel band-pass filters for shaping the final signal.";
}
