#include "effects/types/BaseDelayEffect.h"

#include "dsp/QMWindowedDelay.h"
#include "effects/EffectRow.h"
#include "effects/types/HalfMix.h"
#include "effects/types/RandomRange.h"
#include "effects/types/ChoiceParameter.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectSlider.h"
#include "modulation/EffectSwitchImages.h"
#include "modulation/EffectTempoSyncButton.h"
#include "processor/parameters/QMFrequencyParameters.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/parameters/QMTimeParameters.h"

#include <cmath>

namespace
{
constexpr float defaultTime = 0.5f;
constexpr float feedbackRandomMaximum = 0.6f;

// A plus sign, drawn black on a 100 x 100 canvas and shown white like the chain pictures.
const char plusSvg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
                       "<path d=\"M42 14h16v28h28v16H58v28H42V58H14V42h28z\" fill=\"#000000\"/></svg>";

const char* const linkTooltips[] = {
    "Linked: Left and Right delay times are identical.",
    "Unlinked: Left and Right delay times are set independently.",
    "Offset: The Right delay time is set as a relative offset to the left delay time.",
};
} // namespace

BaseDelayEffect::BaseDelayEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    auto* processor = r != nullptr ? &r->getProcessor() : nullptr;
    delayParameter = new QMParameterDelayTime(processor, "Delay Time", defaultTime, "DelayT");
    spreadParameter = new QMParameterDelaySpread(processor, "Delay Spread", defaultTime, "DelaySpr");
    // Made in offset mode; a new delay starts plain.
    spreadParameter->setBipolar(false);
    spreadParameter->refreshScaledValue();
    auto* feedbackParameter = percentParameter("Feedback", 0.0f, 0.0f, feedbackRandomMaximum);
    auto* crossParameter = percentParameter("XFeedback", 0.0f, 0.0f, feedbackRandomMaximum);

    delaySlider = makeSlider("DELAY", delayParameter, "Delay Time: Sets the length of the delay buffer.");
    link = std::make_unique<QMRadioCombo>("Link", makeChoiceParameter("Link", "Link", {"L", "I", "O"}, 0.0f),
                                          linkWidth, getManager(), 1, true);
    link->getProperties().set("horizontalPadding", radioComboPadding);
    placeControl(*link, radioComboY);
    addRadioCombo(link.get());
    setupLinkIcons();
    spreadSlider =
        makeSlider("SPREAD", spreadParameter, "Spread: Sets a separate delay time for the right channel.");
    spreadSlider->getProperties().set("monoDisable", true);

    tempoSyncButton = std::make_unique<EffectTempoSyncButton>(this, getManager());
    tempoSyncButton->setHelpText(
        TRANS("Tempo Sync: When enabled, the delay times will snap to divisions of the plugin host's BPM. "
              "When disabled, delay times are set in milliseconds."));
    tempoSyncButton->getProperties().set("customSpacing", true);
    addAndMakeVisible(*tempoSyncButton);
    headerItems.push_back(tempoSyncButton.get());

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

    getDryWet().equalGain = true;
    startMixAtHalf(*this);
    setSize(minimumExpandedWidth, getHeight());

    id = "delayUnused";
    category = 0;
    displayName = "Delay";
    Effect::updateParameters();
}

BaseDelayEffect::~BaseDelayEffect() = default;

void BaseDelayEffect::setupLinkIcons()
{
    std::unique_ptr<juce::Drawable> icons[] = {EffectSwitchImages::make(EffectSwitchImages::linkOn),
                                               EffectSwitchImages::make(EffectSwitchImages::linkOff),
                                               EffectSwitchImages::make(plusSvg, sizeof(plusSvg) - 1)};
    for (int i = 0; i < link->buttons.size() && i < 3; ++i)
    {
        auto* button = link->buttons[i];
        button->setTooltip(TRANS(linkTooltips[i]));
        if (auto* drawable = dynamic_cast<juce::DrawableButton*>(button); drawable != nullptr && icons[i])
            drawable->setImages(icons[i].get());
    }
}

void BaseDelayEffect::setSpreadBipolar(bool bipolar)
{
    if (spreadParameter->isBipolar() == bipolar)
        return;
    spreadParameter->setBipolar(bipolar);
    spreadParameter->refreshScaledValue();
    needsRefresh.store(true, std::memory_order_relaxed);
}

void BaseDelayEffect::updateDelayTimes()
{
    const bool sync = tempoSyncButton->getParameter()->getModulatedValue() > 0.0f;
    if (delayParameter->setSynced(sync))
        needsRefresh.store(true, std::memory_order_relaxed);
    if (spreadParameter->setSynced(sync))
        needsRefresh.store(true, std::memory_order_relaxed);

    // Re-derives the time first when the host tempo moved.
    leftDelayTime = delayParameter->getTempoSyncedValue();

    const int mode = (int)link->getParameter()->getScaledValue();
    if (linkMode.exchange(mode, std::memory_order_relaxed) != mode)
        needsRefresh.store(true, std::memory_order_relaxed);

    switch (mode)
    {
    case linked:
    {
        setSpreadBipolar(false);
        rightDelayTime = leftDelayTime;
        // A plain store: no listener, owner hook or host notification from the audio thread.
        const float v = delayParameter->getValue();
        if (spreadParameter->getValue() != v)
            spreadParameter->setNormalisedValue(v, true);
        break;
    }
    case unlinked:
        setSpreadBipolar(false);
        rightDelayTime = spreadParameter->getTempoSyncedValue();
        break;
    case offset:
    default:
        setSpreadBipolar(true);
        rightDelayTime = leftDelayTime + spreadParameter->getTempoSyncedValue();
        break;
    }
}

void BaseDelayEffect::updateFeedbackFilter()
{
    auto* p = filterSlider->getParameter();
    const float x = p->getModulatedNormalisedValue();
    feedbackLowPassHz = openLowPassHz;
    feedbackHighPassHz = openHighPassHz;
    if (std::abs(x - 0.5f) < filterOffZone)
        return;
    if (x > 0.5f)
        feedbackHighPassHz = p->getModulatedValue();
    else
        feedbackLowPassHz = p->getModulatedValue();
}

void BaseDelayEffect::pushDelayTimes(QMWindowedDelay& core)
{
    updateDelayTimes();
    core.setDelayTimes(leftDelayTime, rightDelayTime);
    core.setFeedback(feedbackSlider->getParameter()->getModulatedValue());
    core.setCrossFeedback(crossFeedbackSlider->getParameter()->getModulatedValue());
}

void BaseDelayEffect::pushFeedbackFilter(QMWindowedDelay& core)
{
    updateFeedbackFilter();
    core.loopFilters.lowPass.cutoffSmoother.setTarget(feedbackLowPassHz);
    core.loopFilters.highPass.cutoffSmoother.setTarget(feedbackHighPassHz);
}

void BaseDelayEffect::refreshControls()
{
    Effect::refreshControls();
    if (!needsRefresh.exchange(false, std::memory_order_relaxed))
        return;
    delaySlider->refreshValueText();
    spreadSlider->refreshValueText();
    link->repaint();
    const int mode = getLinkMode();
    spreadSlider->setVisible(mode != linked);
    const bool bipolar = mode == offset;
    if (spreadSlider->knob->getDisplayFlag() != bipolar)
    {
        spreadSlider->knob->setDisplayFlag(bipolar);
        spreadSlider->knob->repaint();
    }
}

void BaseDelayEffect::setActive(bool shouldBeEnabled)
{
    Effect::setActive(shouldBeEnabled);
    getDryWet().equalGain = shouldBeEnabled;
}
