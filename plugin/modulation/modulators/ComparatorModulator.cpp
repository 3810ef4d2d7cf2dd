/*
 * Turns the signal at the input pin into a gate with hysteresis. Both value methods gather the pin
 * and the modulated knob values and hand them to compare, which decides the output and updates the
 * flag it is given. That flag is the only memory from one step to the next, so each voice needs
 * its own and the instrument another.
 */
#include "modulation/modulators/ComparatorModulator.h"

#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/ModulatorLFO.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/ModulatorPanelKit.h"
#include "processor/QMColourScheme.h"
#include "processor/parameters/QMMixParameters.h"

namespace
{
const char* const inputHelp = "Input: The input for the comparator.";
const char* const thresholdHelp = "Threshold: Sets the threshold for the comparator. If the input signal's "
                                  "amplitude exceeds this threshold, "
                                  "the output of the comparator will be true.";
const char* const hysteresisHelp = "Hysteresis: Sets the hysteresis amount. This sets a safety margin around "
                                   "the threshold to prevent rapid jitter effects.";
const char* const modulatorHelp =
    "Comparator: This modulator turns another modulation signal into a gate that is active while the signal "
    "exceeds a threshold. For instance, a sine wave becomes a square wave whose pulse width the threshold "
    "sets.";
} // namespace

ComparatorModulator::ComparatorModulator(ModulationManager& m, ModulationComponent* f) : Modulator(m, f)
{
    in = ModulatorPanelKit::makeInputPin(this, "InTrigger", "IN", inputHelp, ModulatorLFO::triggerX);
    // The default threshold is 0, and an input equal to the threshold counts as reached, so an
    // input resting at 0 already opens the gate.
    thresholdSlider = ModulatorPanelKit::makeKnob(
        "THRESH", new QMParameterPercent("Threshold", 0.0f, "Threshold"), this, m, thresholdHelp);
    hysteresisSlider = ModulatorPanelKit::makeKnob(
        "HYSTER", new QMParameterPercent("Hysteresis", 0.0f, "Hysteresis"), this, m, hysteresisHelp);
    ModulatorPanelKit::endPanelAfter(*this, *hysteresisSlider, panelEndMargin);
    id = "comparator";
    name = "Comparator";
    helpText = TRANS(modulatorHelp);
    icon = ModulatorPanelKit::makeFrameIcon(ModulatorPanelKit::comparatorIcon);
    // This comes last because applyColours skips the pin while it does not exist yet. Called from
    // a constructor, it runs this class's version even if a class derives from this one.
    applyColours();
}

ComparatorModulator::~ComparatorModulator()
{
    hysteresisSlider.reset();
    thresholdSlider.reset();
    in.reset();
}

// With threshold 0.5 and hysteresis 0.2 the gate opens at 0.5 and then holds down to 0.5 - 0.2 x
// 0.5 = 0.4. An input of 0.45 therefore gives the level when the gate was open and 0 when it was
// closed. A NaN input fails both comparisons and closes the gate.
float ComparatorModulator::compare(bool& on, float x, float threshold, float hysteresis, float level) noexcept
{
    if (x >= threshold)
    {
        on = true;
        return level;
    }
    // The margin is a share of the threshold, not a fixed amount: at threshold 0 it has no width.
    // With a negative threshold the holding point lies above the threshold, so an input that
    // failed the first test cannot pass here.
    if (on && hysteresis > 0.0f && x >= threshold - hysteresis * threshold)
        return level;
    on = false;
    return 0.0f;
}

float ComparatorModulator::getNextValue(QMVoiceRecord&)
{
    value = compare(monoOn, in->getPin().getValue(), thresholdSlider->getParameter()->getModulatedValue(),
                    hysteresisSlider->getParameter()->getModulatedValue(),
                    amplitudeSlider->getParameter()->getModulatedValue());
    return value;
}

float ComparatorModulator::getNextValueForVoice(QMVoiceRecord&, int voice)
{
    // The index is limited before use because it addresses the flag array as well as the pin and
    // the parameters.
    const int v = juce::jlimit(0, numVoices - 1, voice);
    value = compare(voiceOn[(size_t)v], in->getPin().getValueForVoice(v),
                    thresholdSlider->getParameter()->getModulatedValueForVoice(v),
                    hysteresisSlider->getParameter()->getModulatedValueForVoice(v),
                    amplitudeSlider->getParameter()->getModulatedValueForVoice(v));
    return value;
}

void ComparatorModulator::applyColours()
{
    Modulator::applyColours();
    const auto* scheme = getManager().colourScheme;
    if (in != nullptr)
        in->setColour(scheme != nullptr ? scheme->pinColour() : juce::Colours::white);
}

juce::Image ComparatorModulator::createIcon(juce::Colour colour)
{
    return ModulatorPanelKit::drawStepCurve(colour);
}
