/*
 * Feeds a ring modulator core with a carrier frequency and a blend amount taken from its controls,
 * on construction and at each parameter update.
 */
#include "effects/types/RingModulatorEffect.h"

#include "modulation/EffectSlider.h"

RingModulatorEffect::RingModulatorEffect(EffectRow* r, EffectComponent* f)
    : ModulationCoreEffect(r, f, false, false)
{
    startOnRange(high);
    // Starts at 0, the plain multiplication end of the blend, while randomising may use the full
    // range.
    analog = makeSlider(
        "ANALOG", makePercent("Analog", 0.0f, 0.0f, 1.0f),
        "Analog: Changes the behavior of the ring modulator to sound closer to an analog diode-based "
        "modulator.");
    finishPanel();

    id = "ringMod";
    category = 6;
    displayName = "Ring Modulator";
    helpText =
        "Ring Modulator: This is a classic, inharmonic timbre effect made by multiplying a signal with "
        "another signal, typically an oscillator. It offers both the plain digital multiplication and an "
        "emulation of the diode ring of an analog unit.";
    updateParameters();
}

RingModulatorEffect::~RingModulatorEffect() = default;

void RingModulatorEffect::updateParameters()
{
    Effect::updateParameters();
    // Comes before getRateHz so that the carrier frequency is read with the current range already
    // applied.
    applyRangeMode();
    core.carrier.freq(getRateHz());
    core.blend = analog->getParameter()->getModulatedValue();
}

void RingModulatorEffect::reset()
{
    Effect::reset();
    core.clear();
}
