/*
 * Shifts the pitch of each channel with its own granular shifter. Updates apply the scale, set the
 * two ratios, and turn SIZE and BLUR into grain settings shared by both shifters. The grain window
 * also sets how long the dry signal is delayed, and a separate calculation from the stored SIZE
 * gives the latency in samples. Redraws caused by a scale change wait in a flag until
 * refreshControls runs.
 */
#include "effects/types/PitchShiftEffect.h"

#include "effects/types/BaseModulationEffect.h"
#include "effects/types/LinkedShift.h"
#include "effects/types/QuantizeSwitchUpgrade.h"
#include "modulation/EffectLinkButton.h"
#include "modulation/EffectSlider.h"
#include "modulation/ModulationComboBox.h"
#include "processor/parameters/QMParameterScaleSelector.h"
#include "processor/parameters/QMPitchParameters.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int shiftOctaves = 2;
const char* const shiftHelp = "Shift: Sets the pitch shift amount for the associated channel.";

} // namespace

PitchShiftEffect::PitchShiftEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    leftPitch = LinkedShift::makeQuantizedShift("Shift L", "ShiftL", shiftOctaves);
    rightPitch = LinkedShift::makeQuantizedShift("Shift R", "ShiftR", shiftOctaves);

    shiftLeft = makeSlider("SHIFT L", leftPitch, shiftHelp);
    LinkedShift::showAsShift(*shiftLeft, "SL");
    quantize = LinkedShift::addQuantizeSelector(*this, getManager());
    linkButton = LinkedShift::addLinkButton(
        *this, getManager(),
        "Link: When active, the value of the right channel's pitch shift will follow the left channel's.");
    shiftRight = makeSlider("SHIFT R", rightPitch, shiftHelp);
    LinkedShift::showAsShift(*shiftRight, "SR");

    using Base = BaseModulationEffect;
    size = makeSlider("SIZE", Base::makePercent("SIZE", 1.0f, 0.0f, 1.0f),
                      "Size: Change the size of the grains used for the pitch shift effect, from .1-100 ms. "
                      "Note that this effect introduces uncompensated latency.");
    blur = makeSlider("BLUR", Base::makePercent("BLUR", 0.0f, 0.0f, 1.0f),
                      "Blur: Randomize grain times to reduce metallic pitch shifting sounds.");
    finishPanel();

    id = "pitchShift";
    category = 4;
    displayName = "Pitch Shifter";
    helpText = "Pitch Shifter: This effect uses a granular algorithm to change the perceived pitch of an "
               "input. The input is broken into short grains that are played back faster or slower than "
               "the input, raising or lowering its pitch without changing its length.";
    updateParameters();
}

PitchShiftEffect::~PitchShiftEffect() = default;

void PitchShiftEffect::updateParameters()
{
    Effect::updateParameters();
    // Comes before the ratios are read, so that both already follow the selected scale in this
    // update.
    if (LinkedShift::applyScale(*leftPitch, *rightPitch, (int)quantize->getParameter()->getScaledValue()))
        needsRefresh.store(true, std::memory_order_relaxed);
    leftShifter.setPitchRatio(leftPitch->getModulatedValue());
    rightShifter.setPitchRatio(LinkedShift::rightRatio(
        *leftPitch, *rightPitch, linkButton->getParameter()->getModulatedValue() > 0.0f));

    const float b = blur->getParameter()->getModulatedValue();
    const float w = windowSeconds(size->getParameter()->getModulatedValue());
    // The window grows with the square of SIZE: 1 gives 0.1 s, 0.5 gives 0.025 s, and 0.05 gives
    // 0.00025 s, which is raised to the 0.001 s minimum. The finite check is needed because
    // std::clamp passes NaN through.
    const float window = std::isfinite(w) ? std::clamp(w, shortestWindow, longestWindow) : shortestWindow;
    for (auto* shifter : {&leftShifter, &rightShifter})
    {
        // Squaring gives finer control at the low end: a BLUR of 0.5 yields 0.0625, and 1 yields
        // 0.25.
        shifter->windowRandomness = blurScale * b * b;
        shifter->windowSeconds = window;
    }
    // A non-finite window gives no dry delay, so a bad value cannot reach the dry/wet stage.
    getDryWet().setLatencySeconds(std::isfinite(w) ? w : 0.0);
}

int PitchShiftEffect::getLatencySamples() const
{
    const float s = size->getParameter()->getValue();
    // Seconds times samples per second, cut to a whole number: a SIZE of 0.5 at 48000 Hz gives
    // 0.025 * 48000 = 1200 samples. The rate comes from the left shifter's line, so the result
    // depends on the domain that line has been given.
    return (int)(float(windowScale * s * s) * (float)leftShifter.line.spu());
}

void PitchShiftEffect::refreshControls()
{
    Effect::refreshControls();
    if (needsRefresh.exchange(false, std::memory_order_relaxed))
        refreshPitchDisplays();
    const bool linkedShift = linkButton->getParameter()->getModulatedValue() > 0.0f;
    // Changes visibility only when it disagrees with the link state, which avoids needless calls
    // on each refresh.
    if (shiftRight->isVisible() == linkedShift)
        shiftRight->setVisible(!linkedShift);
}

void PitchShiftEffect::refreshPitchDisplays()
{
    shiftLeft->refreshValueText();
    shiftRight->refreshValueText();
    quantize->refreshFromParameter();
    quantize->repaint();
}

void PitchShiftEffect::readFromXml(juce::XmlElement& element)
{
    Effect::readFromXml(element);
    // Needs the base to have loaded the element first, and uses the id set in the constructor to
    // identify this effect to the upgrade.
    upgradeQuantizeSwitch(element, id, *quantize->getParameter());
    refreshPitchDisplays();
}

void PitchShiftEffect::clear()
{
    leftShifter.clear();
    rightShifter.clear();
}

void PitchShiftEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    // Both shifters need the same domain; otherwise equal ratios and windows would run at
    // different rates in the two channels.
    leftShifter.setDomain(domain);
    rightShifter.setDomain(domain);
}

StereoFrame PitchShiftEffect::processStereoFrame(StereoFrame input)
{
    // Each channel keeps to its own shifter, so grain history never mixes between left and right.
    return {leftShifter.process(input.left), rightShifter.process(input.right)};
}
