/*
 * Sets up a tuned feedback comb and translates its knobs into core settings. RANGE decides how the
 * one frequency parameter is read, and an update passes the resulting pitch, a reshaped feedback,
 * the lowpass cutoff and the glide time to the core. Audio runs through that same core, so the
 * knobs act on the sound through these updates.
 */
#include "effects/types/CombFilterEffect.h"

#include "effects/EffectRow.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMFrequencyParameters.h"
#include "processor/parameters/QMMixParameters.h"
#include "processor/parameters/QMParameterComboBox.h"

#include <cmath>

CombFilterEffect::CombFilterEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    // The row may be null; the parameter then gets no processor.
    frequencyParameter =
        new QMQuantizedFreqParam(r != nullptr ? &r->getProcessor() : nullptr, "Frequency", "Freq", 0.5f);
    frequencyParameter->randomMinimum = 0.25f;
    frequencyParameter->randomMaximum = 0.7f;
    frequency = makeSlider("FREQ", frequencyParameter, "Freq: Sets the frequency of the comb filter.");
    range = makeRadioCombo("RANGE", "RangeType", "Range", {"Low", "Synced", "High", "Quantized"}, 1.0f,
                           rangeWidth, 1);
    range->setTooltip("Range: Sets the possible range of frequencies for the Comb Filter.");

    auto* feedbackParameter = new QMParameterPercentBipolar("Feedback", 0.5f, "Feedback");
    feedbackParameter->randomMinimum = 0.2f;
    feedbackParameter->randomMaximum = 0.8f;
    feedback =
        makeSlider("FEEDBK", feedbackParameter,
                   "Feedback: Changes the feedback of the comb filter. High values produce a string-type "
                   "effect. Negative values provide phase cancellation effects.");
    // Feedback is signed, so the knob is drawn from its centre.
    feedback->knob->setDisplayFlag(true);
    slew = makeSlider(
        "SLEW", new QMParameterPercent("Slew", 0.5f, "Slew"),
        "Slew: Set how quickly the comb filter reaches new frequency values. Low values are fast but "
        "may click or pop; high values glide more like a tape delay.");
    cutoff =
        makeSlider("CUTOFF", new QMParameterFilter("Cutoff", "Cutoff", 1.0f),
                   "Cutoff: Changes the cutoff of the lowpass filter applied to the output signal. This can "
                   "help shape the feedback in more pleasant ways.");
    finishPanel();

    id = "combFilter";
    category = 3;
    displayName = "Comb Filter";
    helpText = "Comb Filter: A comb filter is a delay line tuned to extremely short buffer times. It adds a "
               "metallic timbre, and its extremely wide frequency range lets it move quickly between an echo "
               "effect and a timbre effect.";
    // The update reads the sliders and the core gets its targets before the reset.
    updateParameters();
    core.reset();
}

CombFilterEffect::~CombFilterEffect() = default;

void CombFilterEffect::updateParameters()
{
    Effect::updateParameters();
    // The mode is the index of the RANGE item: 0 sets neither flag, 1 quantised, 2 audio rate and
    // 3 both. The flags go in before the frequency is read below.
    const int mode = (int)range->getParameter()->getModulatedValue();
    frequencyParameter->setQuantised(mode == 1 || mode == 3);
    frequencyParameter->setAudioRate(mode == 2 || mode == 3);

    float hz = frequencyParameter->getTempoSyncedValue();
    // The free ranges are shifted up by 0.05 Hz. The synced and quantised ones skip the shift,
    // which would pull them off their division or note.
    if (mode == 0 || mode == 2)
        hz += lowestFrequency;
    // The finite test comes first because jmax would let a NaN or an infinity through to the
    // smoother.
    hz = std::isfinite(hz) ? juce::jmax(hz, lowestFrequency) : lowestFrequency;
    core.frequency.setTarget(hz);
    core.loopFilter.cutoffSmoother.setTarget(cutoff->getParameter()->getModulatedValue());
    const float fb = feedback->getParameter()->getModulatedValue();
    // The fourth root raises small settings: 0.0625 becomes 0.5 and 0.5 about 0.84. It is taken of
    // the magnitude, as pow gives NaN for a negative base here, and the sign is put back in the
    // next line.
    const float amount = std::pow(std::abs(fb), 0.25f);
    core.setFeedback(fb < 0.0f ? -amount : amount);
    // SLEW at 0.5 gives 0.6 x 0.5 + 0.01 = 0.31 s.
    core.frequency.setTime(slewSeconds * slew->getParameter()->getModulatedValue() + shortestSlew);
}

void CombFilterEffect::reset()
{
    Effect::reset();
    core.reset();
}

void CombFilterEffect::refreshControls()
{
    Effect::refreshControls();
    frequency->refreshValueText();
}

void CombFilterEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    core.setDomain(domain);
}
