/*
 * Drives a phaser core with two all-pass chains and two oscillators, one of each per channel. Each
 * update applies the range mode, then sends the stage count, depth, feedback, rate, phases,
 * tuning, polarity and centre to the core. Both channels get the same stage count, rate and
 * tuning, so the stereo difference set here comes from the phase offset. The feedback amount also
 * determines the peak level reported for the wet signal.
 */
#include "effects/types/PhaserEffect.h"

#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectIconButton.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMParameterIntRange.h"

#include <cmath>
#include <cstring>

namespace
{
const char* const invertOffSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200">)"
    R"(<circle cx="102.6" cy="92" r="37.5" fill="none" stroke="#000000" stroke-width="3"/></svg>)";

// Repeats the circle of the off icon and adds a diagonal stroke, so the two must be edited
// together to stay aligned.
const char* const invertOnSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200">)"
    R"(<circle cx="102.6" cy="92" r="37.5" fill="none" stroke="#000000" stroke-width="3"/>)"
    R"(<path d="M65.1 129.5L140.2 54.5" stroke="#000000" stroke-width="3"/></svg>)";

constexpr int fewestStages = 2;
constexpr int startStages = 12;
} // namespace

PhaserEffect::PhaserEffect(EffectRow* r, EffectComponent* f)
    : ModulationCoreEffect(r, f, false, false, maximumStages)
{
    // The low range is widened to 5 before the rate slider's default is set to 0.3.
    setRateLowMaximum(rateLowMaximum);
    setSliderDefault(*rate, rateStart);
    range->setTooltip("Range: Sets the frequency range of the internal LFO.");

    stages = makeSlider(
        "STAGES", new QMParameterIntRange("STAGES", fewestStages, maximumStages, startStages, "STAGES"),
        "Stages: Sets the number of serial all-pass filters used to create the phasing effect.");
    depth = makeSlider("DEPTH", makePercent("DEPTH", 0.5f, 0.1f, 0.7f),
                       "Depth: Sets the frequency range of the internal all-pass filters.");
    centre = makeSlider("CENTER", makePercent("CENTER", 0.1f, 0.05f, 0.3f),
                        "Center: Sets the center frequency of modulation for the all-pass filters.");
    tune = makeSlider(
        "TUNE", makePercent("TUNE", 0.0f, 0.0f, 1.0f),
        "Tune: Sets the base frequency of the all-pass filters. At 0%, every stage will be tuned in an "
        "identical manner. At 100%, each filter will be spaced out at a harmonic interval. Try "
        "combining this with high feedback values for basic modal synthesis.");
    feedback = makeFeedbackSlider("FEEDBACK", 0.75f, 0.1f, 0.9f,
                                  "Feedback: Sets the amount and polarity of the feedback.");

    // The icon strings are passed with their lengths from strlen, which leaves out the terminating
    // zero.
    invert =
        std::make_unique<EffectIconButton>(this, getManager(), "I", 0.0f, invertOffSvg,
                                           std::strlen(invertOffSvg), invertOnSvg, std::strlen(invertOnSvg));
    invert->setHelpText("Invert: When active, the polarity of the phaser will be flipped.");
    invert->getProperties().set("customSpacing", true);
    addAndMakeVisible(*invert);
    // The list gets a plain pointer; the invert member remains the owner of the button.
    headerItems.push_back(invert.get());

    phase =
        makeSlider("PHASE", makePercent("PHASE", 0.5f, 0.2f, 0.8f, true),
                   "Phase: This control sets the phase of the internal LFO. With the frequency at 0 Hz it "
                   "serves as a manual control: modulate it with another LFO to build your own phaser. DEPTH "
                   "still sets how audible the shift is.");
    stereo = makeStereoSlider();
    setMixDefault(0.5f, 0.4f, 0.6f);
    finishPanel();

    id = "phaser";
    category = 6;
    displayName = "Phaser";
    helpText =
        "Phaser: This is a complicated effect that creates modulated phase shifts by passing the signal "
        "through a chain of serial all-pass filters and summing their output with the unprocessed "
        "signal, so that some phases cancel. Try it for adding stereo interest to a sound.";
    updateParameters();
}

PhaserEffect::~PhaserEffect() = default;

void PhaserEffect::updateParameters()
{
    Effect::updateParameters();
    // Applied before getRateHz is called further down, so the range choice is up to date when the
    // rate is read.
    applyRangeMode();
    const float n = stages->getParameter()->getModulatedValue();
    // A value outside 2 to 48 falls back to 12 stages instead of being clamped, and a fraction is
    // cut off: 7.9 gives 7, 50 gives 12. NaN fails both comparisons and so also gives 12, which
    // keeps it away from the integer cast.
    const int count = n >= (float)fewestStages && n <= (float)maximumStages ? (int)n : startStages;
    core.leftChain.setStageCount(count);
    core.rightChain.setStageCount(count);
    core.depth.setTarget(depth->getParameter()->getModulatedValue());
    // The scale keeps the loop gain below 1 for control values from -1 to 1. At full feedback fb
    // is 0.95 and the wet peak below is 1 / 0.05 = 20; an unscaled 1 would divide by zero.
    const float fb = feedback->getParameter()->getModulatedValue() * feedbackScale;
    core.setFeedback(fb);
    // All-pass stages pass every frequency whole; the feedback around them peaks at 1 / (1 - |fb|).
    setWetPeak(1.0f / (1.0f - std::fabs(fb)));
    const float hz = getRateHz();
    core.leftOscillator.freq(hz);
    core.rightOscillator.freq(hz);
    core.setStereoPhase(stereo->getParameter()->getModulatedValue() * stereoScale);
    core.setPhase(phase->getParameter()->getModulatedValue());
    const float t = tune->getParameter()->getModulatedValue();
    core.leftChain.tune = t;
    core.rightChain.tune = t;
    // The button's value is reduced to exactly 0 or 1 as the fader's destination.
    core.invertFader.switchTo(invert->getParameter()->getModulatedValue() > 0.0f ? 1.0f : 0.0f);
    core.centre = centre->getParameter()->getModulatedValue();
}
