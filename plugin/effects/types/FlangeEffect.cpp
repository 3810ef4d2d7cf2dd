/*
 * Turns the flanger's controls into the core's settings: LFO rate, swing, base delay, feedback and
 * the phase between the channels. The constructor builds the controls and ends with a first
 * update, which reads them all; later updates take the same path.
 */
#include "effects/types/FlangeEffect.h"

#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectSlider.h"

#include <cmath>

FlangeEffect::FlangeEffect(EffectRow* r, EffectComponent* f) : ModulationCoreEffect(r, f, false, false)
{
    setRateLowMaximum(rateLowMaximum);
    setSliderDefault(*rate, rateStart);
    range->setTooltip("RANGE: Sets the frequency range of the internal LFO.");

    delay =
        makeSlider("DELAY", makePercent("DELAY", 0.1f, 0.05f, 0.5f),
                   "Delay: Sets a delay buffer offset for the internal modulator. With the modulator's "
                   "frequency set to 0, this can be manually modulated by the modulation system to create "
                   "your own flanger!");
    depth = makeSlider("DEPTH", makePercent("DEPTH", 0.7f, 0.1f, 0.6f),
                       "Depth: Sets the intensity of modulation.");
    feedback =
        makeFeedbackSlider("FEEDBACK", 0.7f, 0.1f, 0.9f,
                           "Feedback: Sets how much of the flanger's output is sent back to its input.");
    stereo = makeStereoSlider();
    setMixDefault(0.5f, 0.4f, 0.6f);
    finishPanel();

    id = "flange";
    category = 6;
    displayName = "Flanger";
    helpText =
        "Flanger: This is an effect that creates a characteristic jet effect by summing a signal with a "
        "modulated, delayed copy of itself.";
    updateParameters();
}

FlangeEffect::~FlangeEffect() = default;

void FlangeEffect::updateParameters()
{
    Effect::updateParameters();
    applyRangeMode();
    const float hz = getRateHz();
    // Both channels run at one rate, so the phase set at the end of this method is what sets their
    // sweeps apart.
    core.leftOscillator.freq(hz);
    core.rightOscillator.freq(hz);
    // The scale holds a full control value of 1 to 0.9, because the peak below grows without limit
    // as the feedback nears 1: 0.9 gives a peak of 10, and 0.7 on the control gives 0.63 and about
    // 2.7. The sign does not matter to the peak, hence the absolute value.
    const float fb = feedback->getParameter()->getModulatedValue() * feedbackScale;
    core.setFeedback(fb);
    // The feedback comb's gain on its teeth.
    setWetPeak(1.0f / (1.0f - std::fabs(fb)));
    core.depth.setTarget(depth->getParameter()->getModulatedValue() * depthSeconds);
    // The shortest delay is added after scaling, so a control value of 0.1 gives 0.001 + 0.001 = 2
    // ms.
    core.delayTime.setTarget(delay->getParameter()->getModulatedValue() * delaySeconds + shortestDelay);
    core.setStereoPhase(stereo->getParameter()->getModulatedValue());
}
