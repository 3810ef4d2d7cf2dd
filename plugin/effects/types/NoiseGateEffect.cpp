/*
 * Builds the gate's controls and, at each parameter update, moves data both ways: the modulated
 * settings go into the gate core, and the core's present gain goes out to the meter with the
 * threshold, hysteresis and flip state. The meter values leave through shared state that another
 * thread can read. Audio itself is handled by the base class and the core.
 */
#include "effects/types/NoiseGateEffect.h"

#include "effects/types/DynamicsParameters.h"
#include "modulation/EffectButtonModulated.h"
#include "modulation/EffectIconButton.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMParameter.h"

#include <cmath>

NoiseGateEffect::NoiseGateEffect(EffectRow* r, EffectComponent* f) : AlignedDynamicsEffect(r, f)
{
    attachLevelMeter(core.getLevelMeter());

    lookahead =
        makeSlider("LOOKAHEAD", DynamicsParameters::makeLookahead(),
                   "Lookahead: Sets the amount of audio that the noise gate will analyze. This will add "
                   "latency.");
    threshold =
        makeSlider("THRESH", DynamicsParameters::makeThreshold80(0.0f),
                   "Threshold: Sets the amplitude threshold below which the input signal will be gated.");
    attack = makeSlider(
        "ATTACK", DynamicsParameters::makeAttack(),
        "Attack: Sets attack time. Note that the attack value means how quickly the gate opens up, "
        "so think about it as a way to change the attack envelope of transients as they go over "
        "the threshold.");
    hold = makeSlider(
        "HOLD", DynamicsParameters::makeHold(),
        "Hold: Sets hold time. This is the minimum amount of time that the noise gate will stay open "
        "for.");
    release = makeSlider("RELEASE", DynamicsParameters::makeRelease(),
                         "Release: Sets release time. Note that the release value means how quickly the gate "
                         "closes when the signal goes below the threshold.");
    reduction =
        makeSlider("REDUCTION", DynamicsParameters::makeReduction(),
                   "Reduction: Sets the amount that the signal will be reduced when the gate is active.");
    flip =
        std::make_unique<EffectButtonModulated>("FLIP", juce::String(), 0.0f, this, getManager(), false, "F");
    flip->setHelpText(
        TRANS("Flip: When enabled, the gate's threshold detection will be inverted so only sounds "
              "above the threshold will be gated."));
    placeControl(*flip, flipButtonY);
    hysteresis =
        makeSlider("HYSTERESIS", DynamicsParameters::makeHysteresis(),
                   "Hysteresis: Sets hysteresis amount. This sets a safety margin around the threshold to "
                   "prevent rapid jitter effects.");
    peak = makePeakSwitch(
        0.0f, "Peak: When enabled, the gate's meter with use peak threshold detection. When disabled "
              "it will use RMS.");
    finishPanel();

    id = "noiseGate";
    displayName = "Noise Gate";
    category = 2;
    helpText =
        "Noise Gate: A noise gate is a useful utility that reduces signals below an amplitude threshold. Its "
        "most traditional usage is to remove background noise from a signal.";
    // The update reads every slider and switch made above, so it must come after the last of them.
    updateParameters();
}

// Defined here because the header only forward declares the control types, and unique_ptr needs
// them complete to delete them.
NoiseGateEffect::~NoiseGateEffect() = default;

void NoiseGateEffect::updateParameters()
{
    BaseDynamicsEffect::updateParameters();
    core.setLookahead(lookahead->getParameter()->getModulatedValue(), true);
    // Read once and kept, so that the core and the meter are given the same threshold.
    const float thresh = threshold->getParameter()->getModulatedValue();
    core.setThreshold(thresh);
    core.setAttack(attack->getParameter()->getModulatedValue());
    core.setHold(hold->getParameter()->getModulatedValue());
    core.setRelease(release->getParameter()->getModulatedValue());
    // Takes the cube root of the normalised position, not of the parameter's scaled value. 0 and 1
    // stay as they are while the low end is stretched: 0.125 gives 0.5, so the first eighth of the
    // range covers half of the setting.
    core.setReduction(std::cbrt(reduction->getParameter()->getModulatedNormalisedValue()));
    const float hyst = hysteresis->getParameter()->getModulatedValue();
    core.setHysteresis(hyst);
    // Modulation can flip the gate too: any value above 0 counts as on.
    const bool flipped = flip->getParameter()->getModulatedValue() > 0.0f;
    core.setFlip(flipped);
    // The gain the core has reached by now, not a target; the meter gets one reading per update.
    const float g = core.gateGain.current;
    // Above 0 the level meter works on peaks, otherwise on RMS. The switch starts at 0, so RMS is
    // the default.
    core.getLevelMeter().peakMode = peak->getParameter()->getModulatedValue() > 0.0f;
    // Flipped, the meter shows the complement of the gate gain: 0.25 is shown as 0.75, and a gate
    // gain of 1 as 0. The conversion to decibels comes after that, since the subtraction only
    // works on linear gains.
    writeMeter(QMMeterAmplitude::toDb(flipped ? 1.0f - g : g), 0.0f, thresh);
    // Relaxed stores keep each value whole but give no order between them, so a reader may briefly
    // see the new hysteresis with the old flip state.
    hysteresisDb.store(hyst, std::memory_order_relaxed);
    flipMeter.store(flipped, std::memory_order_relaxed);
}
