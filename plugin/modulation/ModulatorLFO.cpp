/*
 * Runs a cyclic modulator on one mono phase accumulator and one per voice, leaving the waveform to
 * the tick methods of derived classes. A value request first checks the trigger, then ticks the
 * unipolar or bipolar wave and scales it by the amplitude. The refresh methods turn FREQ into a
 * phase increment and shift the running phase when PHASE has changed, while the reset methods jump
 * straight to the PHASE position. Knob moves on the message thread reach the mono accumulator
 * through a request posted to the manager.
 */
#include "modulation/ModulatorLFO.h"

#include "modulation/EffectTempoSyncButton.h"
#include "modulation/EffectUniBiButton.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/Trigger.h"
#include "processor/QMColourScheme.h"
#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMParameterModulationFrequency.h"
#include "processor/parameters/QMTempoSync.h"
#include "processor/parameters/TempoRecordLookup.h"

#include <bit>
#include <cmath>

namespace
{
constexpr float maximumRate = 20.0f;

// The cube gives half of the knob's travel to the slow rates: 0.5 maps to 20 * 0.125 = 2.5 Hz, and
// 1 maps to 20 Hz.
float frequencyFromNormalised(float n)
{
    return maximumRate * n * n * n;
}

// Inverse of frequencyFromNormalised, so the two must change together: 2.5 Hz gives the cube root
// of 0.125, which is 0.5.
float frequencyToNormalised(float hz)
{
    return std::cbrt(hz / maximumRate);
}

float identity(float x)
{
    return x;
}

const char* const frequencyHelp = "Frequency: Sets the frequency of this modulator. Increase the frequency "
                                  "(clockwise) for faster modulations.";
const char* const phaseHelp =
    "Phase: Sets the phase of this modulator. When the modulator resets, it will reset to this phase.";
const char* const tempoSyncHelp =
    "Tempo Sync: Enables tempo syncing (music note) or free-running (Hz) frequency selection. When tempo "
    "syncing is enabled, the frequency slider can only select frequencies that are divisions of the host "
    "tempo.";
const char* const uniBiHelp =
    "Uni-Bi: Determines whether the modulator is unipolar (0 to 1.0) or bipolar (-1.0 to 1.0).";
const char* const triggerHelp =
    "Trigger: This trigger will reset the phase of the LFO. It will trigger if the "
    "input goes positive or if you click the associated button.";

// Phase after adding the change of an offset: the difference in float, the product in double.
} // namespace

ModulatorLFO::ModulatorLFO(ModulationManager& m, ModulationComponent* f) : Modulator(m, f)
{
    tempo = findTempoRecord(&m.getProcessor());
    // The accumulators follow the instance's host rate, wherever the modulator is built.
    if (auto* domain = m.getProcessor().hostDomain.get())
    {
        monoPhase.domain(*domain);
        for (auto& accumulator : voicePhases)
            accumulator.domain(*domain);
    }

    frequencySlider =
        std::make_unique<ModulationSlider>("FREQ", "Hz", frequencyFromNormalised, frequencyToNormalised,
                                           ModulationSlider::frequencyDefault, this, &m, "xml");
    frequencySlider->setHelpText(TRANS(frequencyHelp));
    // The cast yields null if the parameter has another type, so refreshControls tests this
    // pointer before using it.
    frequencyParameter = dynamic_cast<QMParameterModulationFrequency*>(frequencySlider->getParameter());
    addAndMakeVisible(*frequencySlider);

    phaseSlider = std::make_unique<ModulationSlider>("PHASE", "", identity, identity, 0.0f, this, &m, "xml");
    phaseSlider->setHelpText(TRANS(phaseHelp));
    addAndMakeVisible(*phaseSlider);

    tempoSyncButton = std::make_unique<EffectTempoSyncButton>(this, &m);
    tempoSyncButton->setHelpText(TRANS(tempoSyncHelp));
    tempoSyncButton->getProperties().set("customSpacing", true);
    addAndMakeVisible(*tempoSyncButton);
    titleBarItems.add(tempoSyncButton.get());

    uniBiButton = std::make_unique<EffectUniBiButton>(this, &m);
    uniBiButton->setHelpText(TRANS(uniBiHelp));
    uniBiButton->getProperties().set("customSpacing", true);
    addAndMakeVisible(*uniBiButton);
    titleBarItems.add(uniBiButton.get());

    trigger = std::make_unique<Trigger>(this, "ResetTrigger", false);
    trigger->setLabelText(TRANS("TRIG"));
    trigger->setTooltip(TRANS(triggerHelp));
    trigger->setTopLeftPosition(triggerX, triggerY);
    addAndMakeVisible(*trigger);

    // Both calls use controls built above, so they come last. During construction they resolve to
    // this class's versions, and an override in a derived class does not run here.
    applyColours();
    refreshControls();
}

ModulatorLFO::~ModulatorLFO() = default;

// PHASE must still exist when this runs, since its right edge places the switches and the extra
// knob. With a null lastKnob, PHASE itself is the rightmost knob and sets the panel width.
void ModulatorLFO::finishPanel(juce::Component* lastKnob)
{
    frequencySlider->setTopLeftPosition(amplitudeSlider->getRight(), knobY);
    phaseSlider->setTopLeftPosition(frequencySlider->getRight(), knobY);
    auto* last = lastKnob != nullptr ? lastKnob : phaseSlider.get();
    if (lastKnob != nullptr)
        lastKnob->setTopLeftPosition(phaseSlider->getRight(), knobY);
    tempoSyncButton->setTopLeftPosition(phaseSlider->getRight(), switchY);
    uniBiButton->setTopLeftPosition(tempoSyncButton->getRight(), switchY);
    setSize(last->getRight() + panelMargin, getHeight());
    setMinimised(false, true);
}

void ModulatorLFO::removePhaseSlider()
{
    if (phaseSlider == nullptr)
        return;
    // The lists drop the pointer while the slider is still alive; left in them, it would dangle
    // after the reset below.
    sliders.removeFirstMatchingValue(phaseSlider.get());
    layoutControls.removeFirstMatchingValue(phaseSlider.get());
    removeChildComponent(phaseSlider.get());
    phaseSlider.reset();
}

void ModulatorLFO::setDomain(gam::Domain& domain)
{
    monoPhase.domain(domain);
    for (auto& accumulator : voicePhases)
        accumulator.domain(domain);
}

// --- values --------------------------------------------------------------------------------------------

float ModulatorLFO::phaseToFloat(std::uint32_t u) noexcept
{
    // The top 23 bits of u become the mantissa and the low 9 are dropped. For u = 0x80000000 the
    // shift gives 0x00400000 and the OR gives 0x40400000, which is 3.0.
    return std::bit_cast<float>((u >> 9) | 0x40000000u);
}

bool ModulatorLFO::isBipolar() const
{
    return uniBiButton->getParameter()->getModulatedValue() != 0.0f;
}

float ModulatorLFO::getNextValue(QMVoiceRecord&)
{
    // A rising edge restarts the phase before this tick reads it.
    trigger->checkTrigger();
    // Just one of the two ticks may run per call, because each of them advances the phase.
    const float w = isBipolar() ? tickBipolar() : tickUnipolar();
    value = amplitudeSlider->getParameter()->getModulatedValue() * w;
    return value;
}

float ModulatorLFO::getNextValueForVoice(QMVoiceRecord&, int voice)
{
    // An out-of-range voice is clamped once here, so trigger, tick and amplitude all work on the
    // same slot.
    const int v = (int)voiceSlot(voice);
    trigger->checkVoiceTrigger(v);
    const float w = isBipolar() ? tickBipolarForVoice(v) : tickUnipolarForVoice(v);
    // The mono and voice paths store into the same member, so it holds the result of whichever ran
    // last.
    value = amplitudeSlider->getParameter()->getModulatedValueForVoice(v) * w;
    return value;
}

// --- rate and phase ------------------------------------------------------------------------------------

float ModulatorLFO::rateFor(float scaled, float normalised) const
{
    if (tempoSyncButton->getParameter()->getModulatedValue() == 0.0f)
        return scaled;
    // When synced, the knob position picks a division by truncation instead of a rate in Hz: 0.49
    // * 20 = 9.8 selects 9, and 0.5 selects 10.
    const int k = (int)(numRateDivisions * (double)normalised);
    const float seconds = tempo->getSlowDivisionSeconds(k);
    // A period of 0.25 s becomes 4 Hz. A zero or negative period gives rate 0, which avoids the
    // division and holds the phase still.
    return seconds > 0.0f ? 1.0f / seconds : 0.0f;
}

std::uint32_t ModulatorLFO::updatePhaseIncrement()
{
    const auto* p = frequencySlider->getParameter();
    // The accumulator counts ticks, not samples. At 48000 Hz a 2 Hz cycle lasts 24000 samples or
    // 3000 mono ticks, so the frequency passed is 2 * 8 = 16, and 16 / 48000 is 1 / 3000 of a
    // cycle per tick.
    monoPhase.freq(rateFor(p->getModulatedValue(), p->getModulatedNormalisedValue()) * monoTicksPerSample);
    return monoPhase.incI();
}

std::uint32_t ModulatorLFO::updatePhaseIncrementForVoice(int voice)
{
    const int v = (int)voiceSlot(voice);
    const auto* p = frequencySlider->getParameter();
    auto& accumulator = voicePhases[(size_t)v];
    accumulator.freq(rateFor(p->getModulatedValueForVoice(v), p->getModulatedNormalisedValueForVoice(v)) *
                     voiceTicksPerSample);
    return accumulator.incI();
}

void ModulatorLFO::updatePhaseOffset()
{
    shiftPhase(monoPhase, monoOffset, phaseSlider->getParameter()->getModulatedNormalisedValue());
}

void ModulatorLFO::updatePhaseOffsetForVoice(int voice)
{
    const auto v = voiceSlot(voice);
    shiftPhase(voicePhases[v], voiceOffsets[v],
               phaseSlider->getParameter()->getModulatedNormalisedValueForVoice((int)v));
}

void ModulatorLFO::resetPhase()
{
    // Sets an absolute position, whatever the phase was before: PHASE at 0.25 gives 0.25 * 2^32 =
    // 1073741824.
    monoPhase.phaseI(
        gam::round32((double)phaseSlider->getParameter()->getModulatedNormalisedValue() * cycle));
}

void ModulatorLFO::resetPhaseForVoice(int voice)
{
    const auto v = voiceSlot(voice);
    voicePhases[v].phaseI(gam::round32(
        (double)phaseSlider->getParameter()->getModulatedNormalisedValueForVoice((int)v) * cycle));
}

void ModulatorLFO::refreshParameters()
{
    updatePhaseIncrement();
    updatePhaseOffset();
}

void ModulatorLFO::refreshParametersForVoice(int voice)
{
    updatePhaseIncrementForVoice(voice);
    updatePhaseOffsetForVoice(voice);
}

void ModulatorLFO::retrigger(Trigger*)
{
    resetPhase();
}

void ModulatorLFO::retriggerVoice(Trigger*, int voice)
{
    resetPhaseForVoice(voice);
}

// --- message thread ------------------------------------------------------------------------------------

void ModulatorLFO::refreshFromKnob(void* lfo, std::int32_t) noexcept
{
    // The request carries a plain function and an untyped pointer, so the pointer posted must be a
    // ModulatorLFO. Voice accumulators are not touched here; refreshParametersForVoice updates
    // those.
    static_cast<ModulatorLFO*>(lfo)->refreshParameters();
}

void ModulatorLFO::sliderValueChanged(juce::Slider*)
{
    // The accumulators belong to the audio thread: the refresh runs there at the next mono step.
    getManager().postRequest(QMRequest{&ModulatorLFO::refreshFromKnob, this, 0}, this);
}

void ModulatorLFO::buttonClicked(juce::Button* button)
{
    Modulator::buttonClicked(button);
    if (button == tempoSyncButton->button.get())
        setTempoSync(button->getToggleState());
}

void ModulatorLFO::applyColours()
{
    Modulator::applyColours();
    const auto* scheme = getManager().colourScheme;
    trigger->setColour(scheme != nullptr ? scheme->pinColour() : juce::Colours::white);
}

void ModulatorLFO::refreshControls()
{
    Modulator::refreshControls();
    const bool synced = tempoSyncButton->getParameter()->getModulatedValue() > 0.0f;
    // Acts only when the switch and the parameter's flag disagree, so repeated refreshes do not
    // apply the same sync state again.
    if (frequencyParameter != nullptr && synced != frequencyParameter->tempoSynced)
    {
        frequencyParameter->tempoSynced = synced;
        setTempoSync(synced);
    }
}

void ModulatorLFO::shiftPhase(Accumulator& accumulator, float& remembered, float offset)
{
    if (offset == remembered)
        return;
    // Adds only the change, so the wave keeps running instead of restarting: an offset going from
    // 0.25 to 0.5 moves the phase ahead by 2^30, a quarter cycle. Storing the new offset
    // afterwards keeps the next call from adding it again.
    accumulator.phaseI(accumulator.phaseI() + gam::round32((double)(offset - remembered) * cycle));
    remembered = offset;
}
