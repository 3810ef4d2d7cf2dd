/*
 * Builds a panel of one decay knob and four note and gain pairs, and turns their modulated values
 * into settings for a left and a right bank of comb filters. Knob pair i drives comb i in both
 * banks, so the channels share their tuning. The audio itself runs through the core, which only
 * sees what updateParameters last pushed.
 */
#include "effects/types/ResonatorBankEffect.h"

#include "effects/EffectRow.h"
#include "effects/types/BaseModulationEffect.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMFrequencyParameters.h"

#include <cmath>

ResonatorBankEffect::ResonatorBankEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    using Base = BaseModulationEffect;
    // The row may be null, in which case the note parameters are given a null processor.
    auto* processor = r != nullptr ? &r->getProcessor() : nullptr;
    decay = makeSlider("DECAY", Base::makePercent("Decay", 0.5f, 0.33f, 1.0f),
                       "Decay: Determines how resonant the filters are.");
    for (int i = 0; i < count; ++i)
    {
        // Labels and XML keys count from 1, the arrays from 0: notes[0] is "NOTE 1" with the key
        // "NOTE1".
        const juce::String n(i + 1);
        auto* note = new QMQuantizedFreqRestrictedParam(processor, "NOTE " + n, "NOTE" + n, 0.5f);
        note->setAudioRate(true);
        note->setQuantised(true);
        note->randomMinimum = 0.35f;
        note->randomMaximum = 0.7f;
        notes[(size_t)i] =
            makeSlider("NOTE " + n, note, "Freq " + n + ": Sets the frequency of resonator # " + n);
        notes[(size_t)i]->shortLabel.setText("N" + n, juce::dontSendNotification);

        auto* gain = Base::makePercent("GAIN" + n, 0.5f, 0.2f, 0.7f);
        gains[(size_t)i] = makeSlider("GAIN " + n, gain, "Gain " + n + ": Sets the gain of resonator # " + n);
        gains[(size_t)i]->shortLabel.setText("G" + n, juce::dontSendNotification);
    }
    finishPanel();

    id = "resonatorBank";
    category = 3;
    displayName = "Resonator Bank";
    helpText = "Resonator Bank: This is an effect that combines four parallel comb filters. Each filter has "
               "its own frequency and amplitude, so the bank can add chordal sounds even to inharmonic "
               "material such as percussion loops. The Comb Filter effect gives more control over a single "
               "resonator.";
    // Reads every slider, so it has to follow their creation.
    updateParameters();
}

ResonatorBankEffect::~ResonatorBankEffect() = default;

void ResonatorBankEffect::updateParameters()
{
    Effect::updateParameters();
    for (size_t i = 0; i < (size_t)count; ++i)
    {
        const double hz = notes[i]->getParameter()->getModulatedValue();
        // The restricted note range keeps hz within 49..1976; a non-finite value keeps the old delay.
        if (std::isfinite(hz) && hz > 0.0)
        {
            // One period of the note, which makes the comb resonate at that pitch: 440 Hz gives
            // about 2.27 ms.
            core.leftResonators[i].delay(1.0 / hz);
            core.rightResonators[i].delay(1.0 / hz);
        }
        core.gainSmoothers[i].setValue(gains[i]->getParameter()->getModulatedValue());
    }
    // Each comb's feedback after its delay: the echo falls by 60 dB in T.
    const float t = decaySeconds(decay->getParameter()->getModulatedValue());
    // DECAY 0.5 gives t = 2 * 0.5 + 0.01 = 1.01 s, and the added 0.01 keeps t above zero at the
    // bottom of the knob. A shorter comb repeats more often within t, so its feedback must be set
    // again whenever its delay changes.
    for (auto* bank : {&core.leftResonators, &core.rightResonators})
        for (auto& comb : *bank)
            comb.decay(t);
}

void ResonatorBankEffect::reset()
{
    Effect::reset();
    core.reset();
}

void ResonatorBankEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    core.setDomain(domain);
}
