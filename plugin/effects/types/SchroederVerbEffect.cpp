#include "effects/types/SchroederVerbEffect.h"

#include "effects/types/ChoiceParameter.h"
#include "gui/controls/QMRadioCombo.h"
#include "effects/types/RandomRange.h"
#include "processor/parameters/QMParameterComboBox.h"

namespace
{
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
    finishReverb(
        "lofiverb", "Lo-Fi Reverb",
        "Lo-Fi Reverb: Our take on the Schroeder reverb, the digital reverb of the early computer-music "
        "pioneers. It sounds somewhat metallic next to modern reverbs, but it works well on synthetic "
        "sounds, and it has many tunings to try.");
}

SchroederVerbEffect::~SchroederVerbEffect() = default;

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
    core.setDecayTime(longestDecay * decay->getParameter()->getModulatedValue());
    core.setDamping(dampingScale * damp->getParameter()->getModulatedValue());
    pushPreDelay();
}

void SchroederVerbEffect::clear()
{
    preDelay.startClear();
    core.clear();
}
