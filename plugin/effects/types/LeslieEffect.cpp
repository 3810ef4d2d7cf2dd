/*
 * Sets up a rotating speaker effect and passes its controls to the core. Rate and range come from
 * the base class, while the size and the split frequency are added here. Each update applies the
 * range mode, then reads the rate in Hz and sends speed, depth and crossover to the core.
 */
#include "effects/types/LeslieEffect.h"

#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMFrequencyParameters.h"

#include <cmath>

namespace
{
// About 799 Hz.
constexpr float cutoffDefault = 0.339121133f;
constexpr int cutoffAlwaysInHz = 2;
} // namespace

// The two flags are withWave and bipolarRate, both off.
LeslieEffect::LeslieEffect(EffectRow* r, EffectComponent* f) : ModulationCoreEffect(r, f, false, false)
{
    rate->setHelpText("Frequency: Sets how quickly the simulated speaker rotates.");
    range->setTooltip("Range: Sets the frequency range of the internal LFO.");

    size = makeSlider("SIZE", makePercent("Size", 0.5f, 0.05f, 0.6f), {});
    size->knob->setTooltip("Size: Sets the apparent size of the rotation.");
    // The default is a normalised position, which the parameter maps to a frequency.
    auto* cutoffParameter = new QMParameterFilter("Cutoff", "Cutoff", cutoffDefault);
    cutoffParameter->setFilterMode(cutoffAlwaysInHz);
    cutoff =
        makeSlider("CUTOFF", cutoffParameter,
                   "Cutoff: Sets the split frequency between the two speaker rotors. Signals above it turn "
                   "with one rotor and signals below it with the other, which shapes the timbre.");
    finishPanel();

    id = "rotary";
    category = 6;
    displayName = "Rotary";
    helpText =
        "Rotary Speaker: This is an emulation of a classic hardware effect that rotated a speaker rapidly "
        "inside of a cabinet.";
    updateParameters();
}

LeslieEffect::~LeslieEffect() = default;

void LeslieEffect::updateParameters()
{
    Effect::updateParameters();
    applyRangeMode();
    core.setSpeed(getRateHz());
    // The square root spreads out the small sizes: 0.05 gives a depth of about 0.22 and 0.25 gives
    // 0.5. It needs a size of at least 0, as a negative one would give NaN.
    core.setDepth(std::sqrt(size->getParameter()->getModulatedValue()));
    core.setCrossoverFrequency(cutoff->getParameter()->getModulatedValue());
}
