/*
 * Sets up a reverb with selectable tunings and translates its knobs into core settings. The
 * constructor places the controls and ends in finishReverb, which runs the first parameter update
 * and resets both stages. Each update picks the core mode, then sets input gain, decay, damping
 * and pre-delay, and reports a wet peak estimated from a measured table. The menu item, not the
 * core mode, indexes that table.
 */
#include "effects/types/SchroederVerbEffect.h"

#include "effects/types/ChoiceParameter.h"
#include "gui/controls/QMRadioCombo.h"
#include "effects/types/RandomRange.h"
#include "effects/types/WetPeakTable.h"
#include "processor/parameters/QMParameterComboBox.h"

#include <algorithm>

namespace
{
// The largest wet output per unit of input gain over full-scale noise, a sweep and tones, for each mode at
// these decay values (damping at its default): what the mode's combs can pile up.
constexpr std::array<float, 4> wetPeakDecays{0.1f, 0.2f, 0.4f, 0.6f};
// One row per MODE item in menu order, one column per entry of wetPeakDecays. A new mode needs its
// own row, because modeWetPeak would otherwise clamp it to the last one.
constexpr std::array<std::array<float, 4>, 10> wetPeakPerInputGain{{
    {6.44f, 8.27f, 11.47f, 14.31f},
    {6.86f, 8.40f, 12.17f, 14.63f},
    {6.54f, 8.26f, 11.31f, 13.90f},
    {6.09f, 7.00f, 8.34f, 9.76f},
    {6.21f, 7.83f, 10.13f, 11.44f},
    {7.21f, 8.97f, 11.71f, 14.77f},
    {6.73f, 8.90f, 11.61f, 13.86f},
    {6.23f, 8.41f, 12.66f, 15.40f},
    {9.57f, 12.83f, 15.84f, 17.00f},
    {5.00f, 6.21f, 8.31f, 9.81f},
}};

float modeWetPeak(int modeItem, float decay)
{
    const auto item = (size_t)std::clamp(modeItem, 0, (int)wetPeakPerInputGain.size() - 1);
    return wetPeakAt(wetPeakDecays, wetPeakPerInputGain[item], decay);
}
} // namespace

SchroederVerbEffect::SchroederVerbEffect(EffectRow* r, EffectComponent* f) : ReverbCoreEffect(r, f)
{
    mode = std::make_unique<QMRadioCombo>(
        "MODE",
        makeChoiceParameter("MODE", "MODE",
                            {"Freeverb", "Murky", "SATREV", "Glitter", "Crayon", "Bokeh", "Flare", "Flutter",
                             "Hollow", "Austere"},
                            0.0f),
        modeWidth, getManager(), modeColumns, false);
    mode->getProperties().set("horizontalPadding", radioComboPadding);
    placeControl(*mode, radioComboY);
    addRadioCombo(mode.get());
    makePreDelaySlider();
    gain = makeSlider("GAIN", percentParameter("Gain", 0.7f, 0.5f, 0.7f),
                      "Gain: Sets the amount of gain applied to the input before being sent to the reverb "
                      "algorithm.");
    decay = makeSlider("DECAY", percentParameter("Decay", 0.2f, 0.1f, 0.6f),
                       "Decay: Sets how long the effect will reverberate for.");
    damp =
        makeSlider("DAMP", percentParameter("Damp", 0.3f, 0.1f, 0.6f),
                   "Damp: Sets the amount of low-pass filtering that occurs in the internal delay buffers. "
                   "Higher Damping values will create a darker sound.");
    // Comes last because it calls updateParameters, which reads every knob made above.
    finishReverb(
        "lofiverb", "Lo-Fi Reverb",
        "Lo-Fi Reverb: Our take on the Schroeder reverb, the digital reverb of the early computer-music "
        "pioneers. It sounds somewhat metallic next to modern reverbs, but it works well on synthetic "
        "sounds, and it has many tunings to try.");
}

SchroederVerbEffect::~SchroederVerbEffect() = default;

// The menu and the core order three tunings differently: "Murky" is item 1 but core mode 2. Item
// numbers below zero or from numModes up fall back to mode 0.
int SchroederVerbEffect::coreModeForItem(int item)
{
    switch (item)
    {
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 1;
    default:
        return item >= 0 && item < QMSchroederReverb::numModes ? item : 0;
    }
}

void SchroederVerbEffect::updateParameters()
{
    Effect::updateParameters();
    lastModeItem = (int)mode->getParameter()->getScaledValue();
    core.setMode(coreModeForItem(lastModeItem));
    core.inputGain = gain->getParameter()->getModulatedValue();
    const float decayValue = decay->getParameter()->getModulatedValue();
    // DECAY 0.2 asks for 8 * 0.2 = 1.6 s.
    core.setDecayTime(longestDecay * decayValue);
    // The table holds peaks per unit of input gain, hence the product: item 0 at DECAY 0.2 and
    // GAIN 0.7 gives 0.7 * 8.27, about 5.8.
    setWetPeak(core.inputGain * modeWetPeak(lastModeItem, decayValue));
    // The 0.99 scale keeps full DAMP just below 1.
    core.setDamping(dampingScale * damp->getParameter()->getModulatedValue());
    pushPreDelay();
}

void SchroederVerbEffect::clear()
{
    // Clearing the core alone would leave earlier input in the pre-delay to feed it again.
    preDelay.startClear();
    core.clear();
}
