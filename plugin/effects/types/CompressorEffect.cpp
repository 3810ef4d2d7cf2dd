/*
 * Builds the compressor panel and pushes its knobs into a compressor core with a filtered
 * detector. An update sets the lookahead, hands four controls to a helper shared with another
 * effect, sets the envelope and knee, and finally writes the meter. The level meter lives in the
 * core and is attached once, in the constructor.
 */
#include "effects/types/CompressorEffect.h"

#include "effects/types/DynamicsParameters.h"
#include "modulation/EffectIconButton.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMParameter.h"

CompressorEffect::CompressorEffect(EffectRow* r, EffectComponent* f) : AlignedDynamicsEffect(r, f)
{
    // Agrees with the PEAK switch, which is made with 1 below; later updates overwrite it from the
    // switch.
    core.getLevelMeter().peakMode = true;
    attachLevelMeter(core.getLevelMeter());

    lookahead =
        makeSlider("LOOKAHEAD", DynamicsParameters::makeLookahead(),
                   "Lookahead: Sets the amount of audio that the compressor will analyze. This will add "
                   "latency.");
    filter = makeSlider("FILTER", DynamicsParameters::makeFilter(), DynamicsParameters::filterTooltip);
    threshold =
        makeSlider("THRESH", DynamicsParameters::makeThreshold80(1.0f), DynamicsParameters::thresholdTooltip);
    ratio = makeSlider("RATIO", DynamicsParameters::makeRatio(), DynamicsParameters::ratioTooltip);
    attack =
        makeSlider("ATTACK", DynamicsParameters::makeAttack(),
                   "Attack: Sets the attack time for the compression envelope, or how quickly the compressor "
                   "reaches a fully compressed state after the signal exceeds the threshold.");
    release =
        makeSlider("RELEASE", DynamicsParameters::makeRelease(),
                   "Release: Sets the release time for the compression envelope, or how quickly the "
                   "compressor reaches a fully uncompressed state after the signal drops back below the "
                   "threshold.");
    knee = makeSlider(
        "KNEE", DynamicsParameters::makeKnee(),
        "Knee: Sets the compressor's knee, or how sharp the transition is between the compressed and "
        "uncompressed amplitude curves.");
    makeup = makeSlider("MAKEUP", DynamicsParameters::makeMakeup(), DynamicsParameters::makeupTooltip);
    peak = makePeakSwitch(
        1.0f, "Peak: When enabled, the compressor's meter with use peak threshold detection. When "
              "disabled it will use RMS.");
    finishPanel();

    id = "compressor";
    displayName = "Compressor";
    category = 2;
    helpText =
        "Compressor: This is an essential dynamics effect that reduces the amplitude of signals above a "
        "threshold. This reduces the dynamic range of the signal. This can be used to subtly improve a mix "
        "or to completely demolish a signal. For a simplified version of this effect, check out the Auto "
        "Compressor.";
    // The update dereferences the eight sliders and the switch, so a new control that it reads
    // must be made above this call.
    updateParameters();
}

CompressorEffect::~CompressorEffect() = default;

// Static, so it works on the core and sliders it is handed and touches no member; the parameters
// hide the members of the same names. A change here alters the sound of the other effect that
// calls it too.
float CompressorEffect::pushSharedControls(QMCompressorWithFilter& core, EffectSlider& threshold,
                                           EffectSlider& ratio, EffectSlider& makeup, EffectSlider& filter)
{
    core.setThreshold(threshold.getParameter()->getModulatedValue());
    core.setRatio(ratio.getParameter()->getModulatedValue());
    const float gain = makeup.getParameter()->getModulatedValue();
    // The gain is set as a target rather than written as the current value, and the same number is
    // returned so the caller need not read the slider again.
    core.outputGain.setTarget(gain);
    const auto* f = filter.getParameter();
    // The filter control goes in twice, as its scaled value and as its knob position from the same
    // parameter.
    core.setSidechainFilter(f->getModulatedValue(), f->getModulatedNormalisedValue());
    return gain;
}

void CompressorEffect::updateParameters()
{
    BaseDynamicsEffect::updateParameters();
    core.setLookahead(lookahead->getParameter()->getModulatedValue(), true);
    // The sliders are dereferenced here, so none may be null.
    const float gain = pushSharedControls(core, *threshold, *ratio, *makeup, *filter);
    core.setAttack(attack->getParameter()->getModulatedValue());
    core.setRelease(release->getParameter()->getModulatedValue());
    core.setKnee(knee->getParameter()->getModulatedValue());
    // Above zero means peak detection, anything else RMS.
    core.getLevelMeter().peakMode = peak->getParameter()->getModulatedValue() > 0.0f;
    // Written last, so the threshold shown is the one set in this pass. The makeup is a linear
    // gain until here and is converted to decibels for the meter: a gain of 1 reads 0 dB.
    writeMeter(core.gainReduction.current, QMMeterAmplitude::toDb(gain), (float)core.getThreshold());
}
