/*
 * Draws a random high or low state whenever a clock completes a cycle and holds it until the next
 * draw. On each tick the trigger input is checked, the clock advances and may draw, and
 * outputFor() turns the state into the two outputs. The mono path and each voice have their own
 * clock and gate, but they share one random generator, so draws for one shift the sequence the
 * others see.
 */
#include "modulation/modulators/ProbGateModulator.h"

#include "modulation/EffectUniBiButton.h"
#include "modulation/ModulationSlider.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/ModulatorPanelKit.h"
#include "processor/parameters/QMMixParameters.h"

namespace
{
const char* const probabilityHelp =
    "Probability: This control determines how likely the gate will be high during each cycle. At 100%, the "
    "gate will always be high. At 0%, the gate will always be low.";
const char* const modulatorHelp =
    "Probability Gate: This is essentially a square wave LFO, but the state is determined randomly at the "
    "beginning of each cycle. For instance, if the cycle length is 1/8th, every eighth note the value of the "
    "output will randomly be high or low, the probability of which is determined by the PROB control.";
} // namespace

ProbGateModulator::ProbGateModulator(ModulationManager& m, ModulationComponent* f)
    : RandomSourceModulator(m, f)
{
    // The knob takes over the new parameter, so nothing here deletes it.
    probabilitySlider = ModulatorPanelKit::makeKnob("PROB", new QMParameterPercent("PROB", 0.5f, "PROB"),
                                                    this, m, probabilityHelp);
    finishPanel(probabilitySlider.get());
    setNumOutputSlots(2);
    outputNames[gateOutput] = "G";
    outputNames[triggerOutput] = "T";
    id = "probGate";
    name = "Probability Gate";
    helpText = TRANS(modulatorHelp);
    icon = ModulatorPanelKit::makeFrameIcon(ModulatorPanelKit::probabilityGateIcon);
    applyColours();
}

ProbGateModulator::~ProbGateModulator()
{
    probabilitySlider.reset();
}

void ProbGateModulator::draw(Gate& gate, float probability)
{
    // With a probability of 0.7, a draw of 0.69 gives high and one of exactly 0.7 gives low.
    gate.high = probability > probabilities.uniform();
    // A low draw clears a trigger still pending.
    gate.pending = gate.high;
}

// Each call advances the clock, so calling this or tickBipolar() in addition to getNextValue() in
// the same tick would make the gate run too fast.
float ProbGateModulator::tickUnipolar()
{
    // The probability is read only when a cycle completes, so turning the knob has no effect on
    // the state being held.
    if (monoClock.cycle())
        draw(mono, probabilitySlider->getParameter()->getModulatedValue());
    return mono.high ? 1.0f : 0.0f;
}

float ProbGateModulator::tickUnipolarForVoice(int voice)
{
    const auto v = voiceSlot(voice);
    if (voiceClocks[v].cycle())
        draw(voices[v], probabilitySlider->getParameter()->getModulatedValueForVoice((int)v));
    return voices[v].high ? 1.0f : 0.0f;
}

// The row needs room for both outputs. With an amplitude of 0.8, G is 0.8 or 0 in unipolar mode
// and 0.4 or -0.4 in bipolar mode.
float ProbGateModulator::outputFor(Gate& gate, float amplitude, bool bipolar, float* row)
{
    const float high = bipolar ? 0.5f : 1.0f;
    const float low = bipolar ? -0.5f : 0.0f;
    const float g = amplitude * (gate.high ? high : low);
    row[gateOutput] = g;
    // T ignores AMP.
    row[triggerOutput] = gate.pending ? 1.0f : 0.0f;
    // Clearing the flag once it is reported limits T to one tick. Two high draws in a row give two
    // pulses on T although G does not move.
    gate.pending = false;
    return g;
}

float ProbGateModulator::getNextValue(QMVoiceRecord&)
{
    // Checked before the clock advances, so whatever it changes in the clock or gate already
    // counts in this tick.
    getTrigger().checkTrigger();
    const bool bipolar = getUniBiButton().getParameter()->getModulatedValue() != 0.0f;
    tickUnipolar();
    value =
        outputFor(mono, amplitudeSlider->getParameter()->getModulatedValue(), bipolar, outputValues.data());
    return value;
}

float ProbGateModulator::getNextValueForVoice(QMVoiceRecord&, int voice)
{
    const auto v = voiceSlot(voice);
    getTrigger().checkVoiceTrigger((int)v);
    // Polarity comes from the mono value of the switch, whereas amplitude and probability are read
    // per voice.
    const bool bipolar = getUniBiButton().getParameter()->getModulatedValue() != 0.0f;
    tickUnipolarForVoice((int)v);
    // All voices write the same value member, so it holds the result of the last one computed; the
    // separate results stay in voiceOutputValues.
    value = outputFor(voices[v], amplitudeSlider->getParameter()->getModulatedValueForVoice((int)v), bipolar,
                      voiceOutputValues[v].data());
    return value;
}

// Draws at once, so the restarted cycle gets a state of its own instead of keeping the old one
// until the clock next completes a cycle.
void ProbGateModulator::resetPhase()
{
    restartClock();
    draw(mono, probabilitySlider->getParameter()->getModulatedValue());
}

void ProbGateModulator::resetPhaseForVoice(int voice)
{
    const auto v = voiceSlot(voice);
    restartVoiceClock((int)v);
    draw(voices[v], probabilitySlider->getParameter()->getModulatedValueForVoice((int)v));
}
