/*
 * Combines a delay with a pitch shifter per channel, placed ahead of the delay line. Each update
 * snaps the two shifts to the chosen scale, derives the pitch ratios, and then pushes delay times
 * and the feedback filter to the core. Linking makes the right channel follow the left and hides
 * its slider. Display work is deferred: updateParameters raises a flag, and refreshControls acts
 * on it.
 */
#include "effects/types/PitchDelayEffect.h"

#include "effects/types/LinkedShift.h"
#include "effects/types/QuantizeSwitchUpgrade.h"
#include "modulation/EffectLinkButton.h"
#include "modulation/EffectSlider.h"
#include "modulation/ModulationComboBox.h"
#include "processor/parameters/QMParameterScaleSelector.h"
#include "processor/parameters/QMPitchParameters.h"

namespace
{
const char* const shiftHelp =
    "Shift: Sets the pitch shift amount for the delay line. This pitch shift occurs "
    "before feedback, so the pitch shift will be repeatedly applied to all echoes.";

} // namespace

PitchDelayEffect::PitchDelayEffect(EffectRow* r, EffectComponent* f) : DelayCoreEffect(r, f)
{
    // Both parameters are made before any control, because the sliders are built around them and
    // updateParameters later reads them directly.
    leftPitch = LinkedShift::makeQuantizedShift("Pitch Shift L", "PShiftL", 1);
    rightPitch = LinkedShift::makeQuantizedShift("Pitch Shift R", "PShiftR", 1);

    shiftLeft = makeSlider("SHIFT L", leftPitch, shiftHelp);
    LinkedShift::showAsShift(*shiftLeft, "SL");
    quantize = LinkedShift::addQuantizeSelector(*this, getManager());
    linkButton =
        LinkedShift::addLinkButton(*this, getManager(),
                                   "Link: When active, the pitch shift parameter will be identical for "
                                   "both channels. When inactive, they can be set independently.");
    shiftRight = makeSlider("SHIFT R", rightPitch, shiftHelp);
    LinkedShift::showAsShift(*shiftRight, "SR");
    shiftRight->getProperties().set("monoDisable", true);

    finishDelay(
        "pitchDelay", "Pitch Delay",
        "Pitch Delay: This effect combines a traditional delay with a granular pitch shifter. The pitch "
        "shifting occurs before the delay buffer, so all feedback is continuously shifted. This causes "
        "echoes to either climb or descend in pitch. For fun, try setting each channel to a different "
        "pitch and turn up XFeedback. This is even more unusual with uneven delay times.");
}

PitchDelayEffect::~PitchDelayEffect() = default;

void PitchDelayEffect::updateParameters()
{
    Effect::updateParameters();
    // The scale is applied before the ratios are read below, so a newly chosen scale takes effect
    // in this same update. A true result means the displayed values need redrawing.
    if (LinkedShift::applyScale(*leftPitch, *rightPitch, (int)quantize->getParameter()->getScaledValue()))
        pitchRefresh.store(true, std::memory_order_relaxed);
    const float leftRatio = leftPitch->getModulatedValue();
    // The link state is passed in, so the right ratio is resolved here without writing to the
    // right channel's own parameter.
    const float rightRatio = LinkedShift::rightRatio(*leftPitch, *rightPitch,
                                                     linkButton->getParameter()->getModulatedValue() > 0.0f);
    core.leftShifter.setPitchRatio(leftRatio);
    core.rightShifter.setPitchRatio(rightRatio);

    pushDelayTimes(core);
    pushFeedbackFilter(core);
}

void PitchDelayEffect::refreshControls()
{
    BaseDelayEffect::refreshControls();
    const bool linkedShift = linkButton->getParameter()->getModulatedValue() > 0.0f;
    // Visibility should be the opposite of the link state, so equal values mean it is out of date.
    // Linked and visible hides the slider; unlinked and hidden shows it; otherwise nothing is
    // touched.
    if (shiftRight->isVisible() == linkedShift)
        shiftRight->setVisible(!linkedShift);
    if (pitchRefresh.exchange(false, std::memory_order_relaxed))
        refreshPitchDisplays();
}

void PitchDelayEffect::refreshPitchDisplays()
{
    shiftLeft->refreshValueText();
    shiftRight->refreshValueText();
    // The selector is re-read from its parameter, since that may have changed without the control
    // being used, as when a preset is loaded.
    quantize->refreshFromParameter();
    quantize->repaint();
}

void PitchDelayEffect::readFromXml(juce::XmlElement& element)
{
    BaseDelayEffect::readFromXml(element);
    // Runs after the base has read the element, so that the upgrade has the last word on the
    // quantize parameter. The displays are refreshed afterwards to show the final values.
    upgradeQuantizeSwitch(element, "pitchDelay", *quantize->getParameter());
    refreshPitchDisplays();
}

void PitchDelayEffect::clear()
{
    // The shifters hold audio of their own, so they are cleared along with the delay; otherwise
    // old grains could feed into the emptied line.
    core.startClear();
    core.leftShifter.clear();
    core.rightShifter.clear();
}
