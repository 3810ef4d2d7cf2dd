/*
 * Builds the controls shared by the delay effects and turns them into delay times, feedback
 * amounts and filter cutoffs. The DelayTimeLink member combines DELAY, SPREAD, the link mode and
 * tempo sync into a left and a right time. The two push methods recompute the values first and
 * then hand them to the core, so a derived effect needs only to call them. refreshControls()
 * brings the displayed texts up to date when the time link asks for it.
 */
#include "effects/types/BaseDelayEffect.h"

#include "dsp/delays/QMWindowedDelay.h"
#include "effects/EffectRow.h"
#include "effects/types/HalfMix.h"
#include "effects/types/RandomRange.h"
#include "effects/types/DelayTimeLink.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectSlider.h"
#include "modulation/EffectTempoSyncButton.h"
#include "processor/parameters/QMFrequencyParameters.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/parameters/QMTimeParameters.h"

#include <cmath>

namespace
{
constexpr float defaultTime = 0.5f;
constexpr float feedbackRandomMaximum = 0.6f;

const char* const linkTooltips[] = {
    "Linked: Left and Right delay times are identical.",
    "Unlinked: Left and Right delay times are set independently.",
    "Offset: The Right delay time is set as a relative offset to the left delay time.",
};
} // namespace

// The order matters: the time parameters are made first because the DELAY and SPREAD sliders are
// built on them, and the time link gets its sync and link parameters only once those controls
// exist. The row may be null, in which case the parameters are made without a processor.
BaseDelayEffect::BaseDelayEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    auto* processor = r != nullptr ? &r->getProcessor() : nullptr;
    times.makeParameters(processor, defaultTime);
    delayParameter = times.time;
    spreadParameter = times.spread;
    auto* feedbackParameter = percentParameter("Feedback", 0.0f, 0.0f, feedbackRandomMaximum);
    auto* crossParameter = percentParameter("XFeedback", 0.0f, 0.0f, feedbackRandomMaximum);

    delaySlider = makeSlider("DELAY", delayParameter, "Delay Time: Sets the length of the delay buffer.");
    link = DelayTimeLink::makeSelector(getManager(), linkWidth, radioComboPadding, linkTooltips);
    placeControl(*link, radioComboY);
    addRadioCombo(link.get());
    spreadSlider =
        makeSlider("SPREAD", spreadParameter, "Spread: Sets a separate delay time for the right channel.");
    // SPREAD and XFEEDBACK carry this mark because both concern how the two channels relate, which
    // a single channel doesn't have.
    spreadSlider->getProperties().set("monoDisable", true);

    tempoSyncButton = std::make_unique<EffectTempoSyncButton>(this, getManager());
    tempoSyncButton->setHelpText(
        TRANS("Tempo Sync: When enabled, the delay times will snap to divisions of the plugin host's BPM. "
              "When disabled, delay times are set in milliseconds."));
    tempoSyncButton->getProperties().set("customSpacing", true);
    addAndMakeVisible(*tempoSyncButton);
    headerItems.push_back(tempoSyncButton.get());
    // The time link reads parameters that come from these two controls. It is declared after them
    // in the class, so it is destroyed before they are.
    times.sync = tempoSyncButton->getParameter();
    times.link = link->getParameter();

    filterSlider = makeSlider("FILTER", new QMParameterFilterBipolar("Filter", "Filter", 0.5f),
                              "Filter: Applies low-pass or high-pass filtering to the feedback loop.");
    filterSlider->knob->setDisplayFlag(true);
    feedbackSlider = makeSlider("FEEDBACK", feedbackParameter,
                                "Feedback: Sets the amount of feedback sent to the delay effect. This "
                                "determines how many echoes will appear.");
    feedbackSlider->shortLabel.setText("FB", juce::dontSendNotification);
    crossFeedbackSlider =
        makeSlider("XFEEDBACK", crossParameter,
                   "X-Feedback: Sets the amount of feedback sent between delay buffers on opposite channels. "
                   "This will create a wide, ping-pong style delay effect.");
    crossFeedbackSlider->getProperties().set("monoDisable", true);

    useFullLevelMixWhileOn();
    startMixAtHalf(*this);
    // The echo is as loud as the input, and the equal-gain law keeps both whole up to the middle.
    setWetPeak(1.0f);
    setSize(minimumExpandedWidth, getHeight());

    // This id isn't in the effect type table, where looking it up would give the Pitch Delay, so a
    // concrete delay has to set its own.
    id = "delayUnused";
    category = 0;
    displayName = "Delay";
    // Names the base version on purpose: during this constructor a derived effect's override can't
    // run yet, so a derived class makes its own first update.
    Effect::updateParameters();
}

// Defined where the control types are complete, as the unique_ptr members need when they delete
// them.
BaseDelayEffect::~BaseDelayEffect() = default;

void BaseDelayEffect::updateDelayTimes()
{
    times.update(leftDelayTime, rightDelayTime);
}

// One knob drives two filters, with at most one active. Both cutoffs are first set fully open,
// 20000 Hz and 20 Hz, so turning past the middle releases the other filter. At 0.3 the knob's
// value becomes the low-pass cutoff, at 0.7 the high-pass cutoff.
void BaseDelayEffect::updateFeedbackFilter()
{
    auto* p = filterSlider->getParameter();
    const float x = p->getModulatedNormalisedValue();
    feedbackLowPassHz = openLowPassHz;
    feedbackHighPassHz = openHighPassHz;
    // Within 0.001 of the middle both stay open, so 0.5005 still counts as off and the centre
    // needn't be hit exactly.
    if (std::abs(x - 0.5f) < filterOffZone)
        return;
    if (x > 0.5f)
        feedbackHighPassHz = p->getModulatedValue();
    else
        feedbackLowPassHz = p->getModulatedValue();
}

// Recomputes the times before sending them, so the core never gets those of an earlier call. They
// go out unclamped, since the core limits what it receives.
void BaseDelayEffect::pushDelayTimes(QMWindowedDelay& core)
{
    updateDelayTimes();
    core.setDelayTimes(leftDelayTime, rightDelayTime);
    core.setFeedback(feedbackSlider->getParameter()->getModulatedValue());
    core.setCrossFeedback(crossFeedbackSlider->getParameter()->getModulatedValue());
}

// Only the smoothers' targets are set, so the cutoffs glide to a new FILTER position instead of
// jumping.
void BaseDelayEffect::pushFeedbackFilter(QMFilteredFeedbackEffect& core)
{
    updateFeedbackFilter();
    core.loopFilters.lowPass.cutoffSmoother.setTarget(feedbackLowPassHz);
    core.loopFilters.highPass.cutoffSmoother.setTarget(feedbackHighPassHz);
}

void BaseDelayEffect::refreshControls()
{
    Effect::refreshControls();
    // Stops here unless the time link reports something to show, which spares needless repaints.
    if (!times.takeRefresh())
        return;
    delaySlider->refreshValueText();
    spreadSlider->refreshValueText();
    link->repaint();
    // How SPREAD is shown depends on the link mode, so it is refreshed together with the selector.
    DelayTimeLink::showSpread(*spreadSlider, getLinkMode());
}
