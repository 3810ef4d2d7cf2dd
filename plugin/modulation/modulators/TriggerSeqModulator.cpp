/*
 * Plays an on/off pattern as a gate and a one-tick trigger. When the playhead lands, the gate is
 * latched and a pending flag is set if the step is on; getNextValue publishes both, clears the
 * flag and then runs the clock for the following call. The mono path and each voice keep their own
 * state but share one grid. The value methods drive the clock themselves instead of going through
 * the tick methods, so using both for one tick would advance it twice.
 */
#include "modulation/modulators/TriggerSeqModulator.h"

#include "gui/controls/QMComboBox.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/ModulatorPanelKit.h"

namespace
{
const char* const modulatorHelp =
    "Gate Sequencer: This is a simplified version of the Step Sequencer whose outputs are only true or "
    "false. It is a quicker way to program rhythmic patterns, and its T output is useful for triggering "
    "other modulators such as the AD envelope or a Step Sequencer.";
} // namespace

TriggerSeqModulator::TriggerSeqModulator(ModulationManager& m, ModulationComponent* f)
    : SequencerModulator(m, f)
{
    // Created before finishSequencerPanel, which needs the grid as its display; model() also
    // dereferences it.
    grid = std::make_unique<QMTriggerGrid>(&m);
    setNumOutputSlots(2);
    outputNames[gateOutput] = "G";
    outputNames[triggerOutput] = "T";
    finishSequencerPanel(*grid, *selector, gridY);
    id = "gateSeq";
    name = "Gate Sequencer";
    helpText = TRANS(modulatorHelp);
    icon = ModulatorPanelKit::makeFrameIcon(ModulatorPanelKit::gateSequencerIcon);
    applyColours();
    refreshControls();
}

TriggerSeqModulator::~TriggerSeqModulator()
{
    // The base's reset trigger is dropped while the grid still exists, since a landing reads the
    // grid.
    resetTrigger.reset();
    grid.reset();
}

void TriggerSeqModulator::landed(bool)
{
    grid->setCurrentStep(grid->getCurrentStep());
    mono.gate = grid->getGate();
    // An advance onto an off step clears a trigger set earlier in the same tick.
    mono.pending = mono.gate > 0.0f;
}

// Landing again on a step that is on sets pending again, so neighbouring on steps each give a
// trigger although the gate stays high.
void TriggerSeqModulator::landedVoice(int voice, bool)
{
    auto& state = voices[voiceSlot(voice)];
    state.gate = grid->getVoiceGate(voice);
    state.pending = state.gate > 0.0f;
}

void TriggerSeqModulator::refreshOwn()
{
    grid->setVoiceDotsHidden(isMonoPanel());
}

float TriggerSeqModulator::tickUnipolar()
{
    tickClock();
    return mono.gate;
}

float TriggerSeqModulator::tickUnipolarForVoice(int voice)
{
    tickVoiceClock(voice);
    return voices[voiceSlot(voice)].gate;
}

float TriggerSeqModulator::getNextValue(QMVoiceRecord&)
{
    // Comes before the outputs are written, so a landing caused by a reset is already visible in
    // this call's G and T.
    resetTrigger->checkTrigger();
    const bool bipolar = isBipolarSwitchOn();
    const float amplitude = amplitudeSlider->getParameter()->getModulatedValue();
    outputValues[gateOutput] = mainValue(mono, amplitude, bipolar);
    outputValues[triggerOutput] = mono.pending ? 1.0f : 0.0f;
    // Must be cleared before the trigger and clock calls below: they may land on a new step and
    // set it again, and clearing it afterwards would lose that trigger.
    mono.pending = false;
    getTrigger().checkTrigger();
    tickClock();
    // Computed from the state after the clock, so it runs one tick ahead of G. With AMP 0.8,
    // unipolar, and a step switching on in this tick, G and T are 0 and 0.8 is returned; the next
    // call gives G 0.8 and T 1.
    value = mainValue(mono, amplitude, bipolar);
    return value;
}

float TriggerSeqModulator::getNextValueForVoice(QMVoiceRecord&, int voice)
{
    const auto v = voiceSlot(voice);
    const int vi = (int)v;
    resetTrigger->checkVoiceTrigger(vi);
    auto& state = voices[v];
    const bool bipolar = isBipolarSwitchOn();
    const float amplitude = amplitudeSlider->getParameter()->getModulatedValueForVoice(vi);
    auto& row = voiceOutputValues[v];
    // In bipolar mode the gate is centred before scaling: AMP 0.8 gives 0.4 for on and -0.4 for
    // off.
    row[gateOutput] = mainValue(state, amplitude, bipolar);
    row[triggerOutput] = state.pending ? 1.0f : 0.0f;
    state.pending = false;
    getTrigger().checkVoiceTrigger(vi);
    tickVoiceClock(vi);
    value = mainValue(state, amplitude, bipolar);
    return value;
}

juce::String TriggerSeqModulator::valueText(int step) const
{
    return grid->gateAt(step) > 0.0f ? "1" : "0";
}

void TriggerSeqModulator::readValue(int step, const juce::String& token)
{
    // Whole numbers only: "0.5" reads as 0, a word as 0.
    const int v = token.getIntValue();
    // Other numbers, such as 2 or -1, leave the step as it was.
    if (v >= 0 && v <= 1)
        grid->getGates()[(size_t)step].store(v != 0, std::memory_order_relaxed);
    grid->requestRepaint();
}
