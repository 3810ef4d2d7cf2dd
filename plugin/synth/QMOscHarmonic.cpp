#include "synth/QMOscHarmonic.h"

QMOscHarmonic::QMOscHarmonic()
{
    controlLabels = {"TUNE", "P RATIO", "A RATIO", "BLEND", "SHAPE"};
    controlHelp[1] = "Sets the frequency offset between each sine wave in the series. Also affects the "
                     "frequency of the secondary saw.";
    controlHelp[2] = "Sets the amplitude falloff between each sine wave in the series.";
    controlHelp[3] = "Crossfade between an anti-aliased saw waveform and the harmonic oscillator.";
    controlHelp[4] = "Sets the amount of Vesk waveshaping that occurs after the BLEND stage.";
    centredControls[2] = true;
    modeDescription = "This harmonic oscillator is actually a set of eight sine waves used to create richer "
                      "timbres. The sine waves modified using frequency and amplitude ratios from a primary "
                      "sine wave set to the base frequency. To add more depth, the harmonic oscillator can "
                      "be blended with an anti-aliased saw and sent through a Vesk waveshaper.";
}
