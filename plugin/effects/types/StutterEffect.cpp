/*
 * Drives two freeze buffers, one per channel, from a shared set of switches and a linked pair of
 * sizes. The constructor builds the size parameters in times first, then the controls, then hands
 * times the sync and link parameters, and only after that runs updateParameters. That method turns
 * the controls into leftSize and rightSize, clamps them and passes them with the switches to both
 * cores. The audio path reads nothing but the cores, so a control change is heard only after the
 * next updateParameters.
 */
#include "effects/types/StutterEffect.h"

#include "effects/EffectRow.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectButtonModulated.h"
#include "modulation/EffectSlider.h"
#include "modulation/EffectSmoothButton.h"
#include "modulation/EffectTempoSyncButton.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/parameters/QMTimeParameters.h"

#include <algorithm>
#include <cmath>

namespace
{
// Randomising draws both size parameters from this band, which leaves out the extremes of the
// sliders.
constexpr float sizeRandomMinimum = 0.1f;
constexpr float sizeRandomMaximum = 0.8f;

const char* const sizeHelpText = "Size: Sets how quickly the audio is repeated when STUTTER is active.";
const char* const linkTooltips[] = {
    "Linked: Left and Right stutter times are identical.",
    "Unlinked: Left and Right stutter times are set independently.",
    "Offset: The Right stutter time is set as a relative offset to the left stutter time.",
};

// headerItems keeps the button's address without owning it, so the button must live as long as the
// effect uses the list; both callers pass buttons held by unique_ptr members.
template <class Button> void putInHeader(Effect& effect, Button& button, const juce::String& help)
{
    button.setHelpText(TRANS(help));
    button.getProperties().set("customSpacing", true);
    effect.addAndMakeVisible(button);
    effect.headerItems.push_back(&button);
}
} // namespace

StutterEffect::StutterEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    // The row may be null, in which case the parameters are made with a null processor instead of
    // dereferencing it.
    auto* processor = r != nullptr ? &r->getProcessor() : nullptr;
    times.makeParameters(processor, defaultSize);
    auto* timeParameter = times.time;
    auto* spreadParameter = times.spread;
    // The casts give the braced list one element type, so a single loop can set the band on both
    // parameters.
    for (QMParameter* p : {(QMParameter*)timeParameter, (QMParameter*)spreadParameter})
    {
        p->randomMinimum = sizeRandomMinimum;
        p->randomMaximum = sizeRandomMaximum;
    }

    sizeLeft = makeSlider("SIZE L", timeParameter, sizeHelpText);
    sizeLeft->shortLabel.setText("SL", juce::dontSendNotification);
    link = DelayTimeLink::makeSelector(getManager(), linkWidth, radioComboPadding, linkTooltips);
    placeControl(*link, radioComboY);
    addRadioCombo(link.get());
    sizeRight = makeSlider("SIZE R", spreadParameter, sizeHelpText);
    sizeRight->shortLabel.setText("SR", juce::dontSendNotification);
    // Mono processing runs leftCore alone, so the right size has nothing to act on there.
    sizeRight->getProperties().set("monoDisable", true);

    tempoSyncButton = std::make_unique<EffectTempoSyncButton>(this, getManager());
    putInHeader(
        *this, *tempoSyncButton,
        "Tempo Sync: When enabled, the stutter size times will snap to divisions of the plugin host's "
        "BPM. When disabled, stutter size times are set in milliseconds.");
    smoothButton = std::make_unique<EffectSmoothButton>(this, getManager());
    putInHeader(*this, *smoothButton,
                "Smooth: When active, the stutter buffer will be crossfaded to remove clicks.");

    stutter =
        makeSwitch("STUTTER", "STUTTER",
                   "Stutter: Activates the stutter effect, endlessly repeating the last chunk of audio. "
                   "The size of the chunk is determined by the SIZE controls.");
    // Randomising or locking never freezes or releases the buffer.
    stutter->getParameter()->randomizable = false;
    stutter->getParameter()->lockable = false;
    reverse = makeSwitch("REVERSE", "REVERSE",
                         "Reverse: When active, the frozen stutter buffer will be played backwards.");
    finishPanel();
    useFullLevelMixWhileOn();

    // These can't be set next to makeParameters, because the controls that hold the two parameters
    // are built later; they must be in place before updateParameters calls times.update.
    times.sync = tempoSyncButton->getParameter();
    times.link = link->getParameter();

    id = "stutter";
    category = 0;
    displayName = "Stutter";
    helpText =
        "Stutter: This is a buffer freeze effect that reuses elements of the freeze algorithm of Sumbra. "
        "While STUTTER is active, the last chunk of audio repeats until the button is released. The "
        "buffer can be reversed from its current position, and modulating the parameters gives "
        "generative glitch sounds.";
    updateParameters();
    refreshControls();
}

StutterEffect::~StutterEffect() = default;

// The finite test comes first because std::clamp would hand a NaN straight back. So 12 gives 10
// and 0 gives 0.001, while infinity gives 0.001 and not 10.
float StutterEffect::clampSize(float seconds) noexcept
{
    return std::isfinite(seconds) ? std::clamp(seconds, shortestSize, longestSize) : shortestSize;
}

void StutterEffect::updateParameters()
{
    Effect::updateParameters();
    times.update(leftSize, rightSize);
    leftCore.setSize(clampSize(leftSize));
    rightCore.setSize(clampSize(rightSize));
    // A modulated switch counts as on for any value above zero, so modulation can freeze or
    // release the buffer as well as a click.
    const bool frozen = stutter->getParameter()->getModulatedValue() > 0.0f;
    const bool backwards = reverse->getParameter()->getModulatedValue() > 0.0f;
    const bool smooth = smoothButton->getParameter()->getModulatedValue() > 0.0f;
    // Both cores get the same three switches in the same update, so the channels freeze together
    // and differ only in chunk size.
    for (auto* core : {&leftCore, &rightCore})
    {
        core->setFrozen(frozen);
        core->setReverse(backwards);
        core->setSmooth(smooth);
    }
}

void StutterEffect::reset()
{
    Effect::reset();
    leftCore.reset();
    rightCore.reset();
}

void StutterEffect::refreshControls()
{
    Effect::refreshControls();
    // The value texts and the link selector are redrawn only when times reports a change, but the
    // right slider's spread display is brought up to date on every call.
    if (times.takeRefresh())
    {
        sizeLeft->refreshValueText();
        sizeRight->refreshValueText();
        link->repaint();
    }
    DelayTimeLink::showSpread(*sizeRight, (int)link->getParameter()->getScaledValue());
}

void StutterEffect::clear()
{
    leftCore.clear();
    rightCore.clear();
}

void StutterEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    leftCore.setDomain(domain);
    rightCore.setDomain(domain);
}

StereoFrame StutterEffect::processStereoFrame(StereoFrame input)
{
    // Each core advances by one sample per call, so a frame must pass through here just once.
    return {leftCore.process(input.left), rightCore.process(input.right)};
}
