#include "synth/QMOscCircuitBent.h"

QMOscCircuitBent::QMOscCircuitBent()
{
    controlLabels = {"TUNE", "SUB", "BLEND", "CRUSH", "SHAPE"};
    controlHelp[2] = "Blends between the main oscillator and a bitwise mix of main and SUB. Additionally, "
                     "this adds a light amount of sample rate manipulation.";
    controlHelp[3] = "Changes the amount of bit destruction on the main oscillator.";
    controlHelp[4] = "Changes the amount of waveshaping on the oscillators.";
    centredControls[1] = true;
    modeDescription = "This is an extremely tangled mode featuring three sine waves that interact in various "
                      "ways, including sample reduction and bitwise mixing.";
}
