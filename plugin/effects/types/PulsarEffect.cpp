/*
 * Shapes the sound with periodic, randomised grain windows whose rate, width, variation,
 * probability and stereo spread come from the panel. Each update first applies the selected range
 * to the period parameter, then reads the frequency and passes it to the core with the other
 * values. The resulting synced and high states are also kept in atomics for use outside that
 * update.
 */
#include "effects/types/PulsarEffect.h"

#include "effects/EffectRow.h"
#include "effects/types/BaseModulationEffect.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMFrequencyParameters.h"
#include "processor/parameters/QMParameterComboBox.h"

PulsarEffect::PulsarEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    // The row may be null, in which case the frequency parameter is made with a null processor.
    auto* processor = r != nullptr ? &r->getProcessor() : nullptr;
    periodParameter = new QMQuantizedFreqParam(processor, "Frequency", "Freq", periodDefault);
    period =
        makeSlider("PERIOD", periodParameter, "Period: Sets how frequently a Pulsar window is generated.");
    // The index of the chosen item is what applyRangeMode hands to applyRangeItem, so the order of
    // these labels carries meaning and cannot be changed on its own.
    range = makeRadioCombo("RANGE", "RangeType", "Range", {"Low", "Synced", "High", "Quantized"}, 0.0f,
                           selectorWidth, 1);
    range->setTooltip("Range: Sets the frequency range of the pulsar oscillator.");

    using Base = BaseModulationEffect;
    formant = makeSlider("FORMANT", Base::makePercent("FORMANT", 0.1f, 0.0f, 0.3f),
                         "Formant: Sets the width of the Pulsar's grain window.");
    formantSpread =
        makeSlider("F SPREAD", Base::makePercent("FSPREAD", 0.0f, 0.0f, 0.6f),
                   "Formant Spread: Sets the amount of variation in the Formant parameter per Pulsar cycle.");
    probability = makeSlider("PROB", Base::makePercent("Prob", 1.0f, 0.5f, 1.0f),
                             "Probability: Sets the probability of a Pulsar being generated each cycle.");
    width = makeSlider("WIDTH", Base::makePercent("Width", 0.5f, 0.0f, 1.0f),
                       "Width: Sets the stereo width of the Pulsar generators.");
    width->getProperties().set("monoDisable", true);
    finishPanel();

    id = "pulsar";
    category = 4;
    displayName = "Pulsar";
    helpText = "Pulsar: This effect changes the amplitude of a sound using a probabilistic grain window. "
               "A sine-shaped window is generated PERIOD times a second and its width is shaped by "
               "FORMANT, much like a granular tremolo or ring modulator. At low rates it acts as a "
               "probabilistic panner; at high rates it gives drones unusual timbres and stereo width.";
    // Dereferences every control made above, so it must remain after the last of them.
    updateParameters();
}

PulsarEffect::~PulsarEffect() = default;

void PulsarEffect::applyRangeMode()
{
    // The shared helper adjusts the period parameter and reports through flags, which are then
    // published one by one. The two stores are relaxed and separate, so a reader could see a new
    // synced value beside an old high value for a moment.
    BaseModulationEffect::RangeFlags flags;
    BaseModulationEffect::applyRangeItem(range->getParameter()->getModulatedValue(), *periodParameter, flags);
    rateSynced.store(flags.synced, std::memory_order_relaxed);
    rateHigh.store(flags.high, std::memory_order_relaxed);
}

void PulsarEffect::updateParameters()
{
    Effect::updateParameters();
    // Must precede the frequency read below, because the range decides how the period parameter is
    // interpreted.
    applyRangeMode();
    // The plain value: a tempo change alone leaves a synced period as it was derived.
    core.setFrequency(periodParameter->getModulatedValue());
    core.setFormant(formant->getParameter()->getModulatedValue());
    core.setFormantSpread(formantSpread->getParameter()->getModulatedValue());
    core.setProbability(probability->getParameter()->getModulatedValue());
    core.setWidth(width->getParameter()->getModulatedValue());
}

void PulsarEffect::reset()
{
    Effect::reset();
    // The core's own state is reset after the base's; control values are not sent again here.
    core.reset();
}

void PulsarEffect::refreshControls()
{
    Effect::refreshControls();
    // Redrawn on each refresh without a change flag, so the text keeps up when the range alters
    // the meaning of the period.
    period->refreshValueText();
}

void PulsarEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    core.setDomain(domain);
}
