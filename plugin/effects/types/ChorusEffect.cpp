/*
 * Builds the chorus panel and turns its knobs into settings for the shared core. An update sets
 * the LFO rate, the feedback of both combs and the sweep amplitude, and reports the loudest wet
 * level the result could reach. The constructor ends with one such update, so the sliders must
 * exist by then.
 */
#include "effects/types/ChorusEffect.h"

#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectSlider.h"

#include <cmath>

ChorusEffect::ChorusEffect(EffectRow* r, EffectComponent* f) : ModulationCoreEffect(r, f, false, false)
{
    setRateLowMaximum(rateLowMaximum);
    range->setTooltip("RANGE: Sets the frequency range of the internal LFO.");
    depth = makeSlider("DEPTH", makePercent("DEPTH", 1.0f, 0.1f, 0.6f),
                       "Depth: Sets the intensity of modulation.");
    feedback =
        makeFeedbackSlider("FEEDBACK", 0.5f, 0.2f, 0.8f,
                           "Feedback: Sets how much of the wet output is sent back to the chorus input.");
    finishPanel();

    id = "chorus";
    category = 6;
    displayName = "Chorus";
    helpText = "Chorus: This is an effect that creates a rich sound by summing a signal with detuned copies. "
               "The detuned copies are created through the modulation of delay lines.";
    updateParameters();
}

ChorusEffect::~ChorusEffect() = default;

void ChorusEffect::updateParameters()
{
    Effect::updateParameters();
    applyRangeMode();
    core.oscillator.freq(getRateHz());
    // With the knob within -1..1 the scale of 0.9 holds the loop gain to 0.9 at most, so the
    // divisor below stays above zero. A knob at 0.5 gives 0.45.
    const float fb = feedback->getParameter()->getModulatedValue() * feedbackScale;
    core.leftComb.fbk(fb);
    core.rightComb.fbk(fb);
    // The input and its swept copy add up, and feedback piles more on: (1 + |ffd|) / (1 - |fb|).
    setWetPeak((1.0f + std::fabs(core.leftComb.ffd())) / (1.0f - std::fabs(fb)));
    // A settled DEPTH of 0.5 gives a sweep amplitude of 0.001 s.
    core.depth.setTarget(depth->getParameter()->getModulatedValue());
    // One smoother step per update: DEPTH glides over updates, not samples.
    core.oscillator.amp(core.depth.step() * depthSeconds);
}
