/*
 * Turns the signed rate into the complex factor by which the shifter's oscillator rotates, and
 * passes the feedback on. The constructor ends with a first update, once the feedback slider that
 * it reads exists.
 */
#include "effects/types/FrequencyShiftEffect.h"

#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectSlider.h"

#include <cmath>

namespace
{
// The oscillator's phasor keeps its length: it rotates by a unit factor.
constexpr float rotationDecay = 1.0f;
} // namespace

FrequencyShiftEffect::FrequencyShiftEffect(EffectRow* r, EffectComponent* f)
    : ModulationCoreEffect(r, f, false, true)
{
    rate->knob->setDisplayFlag(true);
    startOnRange(high);
    range->setTooltip("RANGE: Sets the frequency range of the complex shifter oscillator.");
    feedback =
        makeFeedbackSlider("FEEDBK", 0.5f, 0.2f, 0.8f,
                           "Feedback: Sets how much of the frequency shifted output is sent back to the "
                           "input.");
    finishPanel();

    id = "freqShift";
    category = 6;
    displayName = "Frequency Shifter";
    helpText =
        "Frequency Shifter: This is a complex effect related to amplitude modulation and ring modulation, "
        "with separate control over the upper and lower sidebands. It moves the signal linearly up or "
        "down in frequency, which sounds inharmonic next to pitch shifting.";
    updateParameters();
}

FrequencyShiftEffect::~FrequencyShiftEffect() = default;

void FrequencyShiftEffect::updateParameters()
{
    Effect::updateParameters();
    applyRangeMode();
    const float hz = getRateHz();
    core.oscillator.freq(hz);
    // The angle per sample, in radians: 480 Hz at 48 kHz is 0.01 turns, or about 0.0628.
    const float w = hz * float(core.oscillator.ups()) * twoPi;
    // Cosine and sine of one angle make a factor of length 1, here about (0.998, 0.063). A
    // negative rate flips the sign of the sine alone, so the phasor turns the other way.
    core.oscillator.mul = {rotationDecay * std::cos(w), rotationDecay * std::sin(w)};
    core.setFeedback(feedback->getParameter()->getModulatedValue());
}
