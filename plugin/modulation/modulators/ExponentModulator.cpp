/*
 * Bends a modulation signal with a power curve. The value methods read the pin, the gain and the
 * exponent for the instrument or for one voice and pass them to shape, which keeps no state, so
 * the steps do not depend on each other. Both write their result to the same value member, which
 * holds whichever was computed last.
 */
#include "modulation/modulators/ExponentModulator.h"

#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/ModulatorLFO.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/ModulatorPanelKit.h"
#include "processor/QMColourScheme.h"
#include "processor/parameters/QMExpoParameter.h"
#include "processor/parameters/QMMixParameters.h"

#include <cmath>

namespace
{
const char* const inputHelp = "Input: This is the modulation signal that will be modified.";
const char* const gainHelp = "Gain: Sets the amplitude and polarity of the input, pre-exponentiation.";
const char* const exponentHelp =
    "Exponent: Sets the exponentiation of the input signal. At 12 o'clock, no exponentiation will occur. "
    "Clockwise, the signal will be made more exponential. Counter-clockwise, the signal will be made more "
    "logarithmic.";
const char* const modulatorHelp =
    "Exponent: This modulator raises a modulation signal to a power. At 12 o'clock the signal passes "
    "linearly; clockwise it approaches the square (more exponential), counter-clockwise the square root "
    "(more logarithmic).";
} // namespace

ExponentModulator::ExponentModulator(ModulationManager& m, ModulationComponent* f) : Modulator(m, f)
{
    // Neither value method reads the amplitude knob, so it is taken off the panel and GAIN sets
    // the level.
    ModulatorPanelKit::hideAmplitude(*this);
    in = ModulatorPanelKit::makeInputPin(this, "InValue", "IN", inputHelp, ModulatorLFO::triggerX);

    // The default of 1 leaves the size and sign of the input unchanged before the power is
    // applied.
    gainSlider = ModulatorPanelKit::makeKnob("GAIN", new QMParameterPercentBipolar("Gain", 1.0f, "Gain"),
                                             this, m, gainHelp);
    exponentSlider = ModulatorPanelKit::makeKnob("EXPO", new QMExpoParameter(), this, m, exponentHelp);
    exponentSlider->knob->setDisplayFlag(true);
    ModulatorPanelKit::endPanelAfter(*this, *exponentSlider, panelEndMargin);

    id = "exponent";
    name = "Exponent";
    helpText = TRANS(modulatorHelp);
    icon = ModulatorPanelKit::makeFrameIcon(ModulatorPanelKit::exponentIcon);
    applyColours();
}

ExponentModulator::~ExponentModulator()
{
    exponentSlider.reset();
    gainSlider.reset();
    in.reset();
}

float ExponentModulator::shape(float input, float gain, float power) noexcept
{
    // Gain acts before the power, so its effect is not linear: at power 2, halving the gain
    // quarters the output.
    const float c = gain * input;
    // The power is taken of the magnitude because std::pow gives NaN for a negative base with a
    // fractional exponent.
    const float magnitude = std::pow(std::abs(c), power);
    // The sign of the product is put back here. Input 0.25 with gain -1 and power 0.5 gives c =
    // -0.25, magnitude 0.5 and a result of -0.5.
    return c > 0.0f ? magnitude : -magnitude;
}

float ExponentModulator::getNextValue(QMVoiceRecord&)
{
    value = shape(in->getPin().getValue(), gainSlider->getParameter()->getModulatedValue(),
                  exponentSlider->getParameter()->getModulatedValue());
    return value;
}

float ExponentModulator::getNextValueForVoice(QMVoiceRecord&, int voice)
{
    // An index outside the voices is moved to the nearest valid one, and the pin and both
    // parameters are then read for that same voice.
    const int v = juce::jlimit(0, numVoices - 1, voice);
    value = shape(in->getPin().getValueForVoice(v), gainSlider->getParameter()->getModulatedValueForVoice(v),
                  exponentSlider->getParameter()->getModulatedValueForVoice(v));
    return value;
}

void ExponentModulator::applyColours()
{
    Modulator::applyColours();
    const auto* scheme = getManager().colourScheme;
    // Without a pin there is nothing to colour, and without a scheme the pin turns white.
    if (in != nullptr)
        in->setColour(scheme != nullptr ? scheme->pinColour() : juce::Colours::white);
}

juce::Image ExponentModulator::createIcon(juce::Colour colour)
{
    return ModulatorPanelKit::drawStepCurve(colour);
}
