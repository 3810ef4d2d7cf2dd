/*
 * Applies a gain, a polarity sign per channel and a DC blocker, in that order, to each sample.
 * Parameter updates set the gain's target, the blocker's fade and the two signs; the sample
 * methods only read them. The MIX control is hidden, as the processed signal is the whole output.
 */
#include "effects/types/MixUtilityEffect.h"

#include "modulation/EffectButtonModulated.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMLevelParameters.h"
#include "processor/parameters/QMValueMaps.h"

namespace
{
// Anything other than 0 inverts, including a small modulated value: 0.2 gives -1. The DC switch is
// tested differently and counts as on only above 0.
float signFor(float invert)
{
    return invert != 0.0f ? -1.0f : 1.0f;
}
} // namespace

MixUtilityEffect::MixUtilityEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    mixesInFrame = true;
    gainSlider = makeSlider("GAIN", new QMParameterGain("Gain", "xml", 0.7f, mapOutputGain, unmapOutputGain),
                            "Gain: Sets the amount of gain applied to the signal.");
    // The three switches start at one place; the panel's layout sets them side by side.
    const int x = nextControlX();
    dcBlock = makeSwitch("DC BLOCK", "DCBLOCK",
                         "DC Block: Activates a DC Filter to remove DC offset from the signal.");
    invertLeft = makeSwitch("INVERT L", "INVERTL",
                            "Invert L: Inverts the polarity of the signal on the left channel.");
    invertRight = makeSwitch("INVERT R", "INVERTR",
                             "Invert R: Inverts the polarity of the signal on the right channel.");
    for (auto* b : {dcBlock.get(), invertLeft.get(), invertRight.get()})
        b->setTopLeftPosition(x, switchY);
    hideMix();
    // The width is measured after the switches have been moved to x; measured earlier, it would
    // use the switch's old position.
    setSize(invertRight->getRight(), getHeight());

    id = "mixUtility";
    category = 5;
    displayName = "Mix Utility";
    helpText =
        "Mix Utility: This is a very simple effect that provides some mix housekeeping operations. It is "
        "useful as the last effect in a chain.";
    // Switches the blocker, built on, off: a new effect fades it out.
    updateParameters();
}

MixUtilityEffect::~MixUtilityEffect() = default;

void MixUtilityEffect::updateParameters()
{
    Effect::updateParameters();
    // Only the target changes here. The gain glides towards it as samples are processed, so a jump
    // of the control is smoothed.
    gain.setTarget(gainSlider->getParameter()->getModulatedValue());
    // 1 fades the blocker in and 0 fades it out. The signs below have no such fade and apply from
    // the next sample.
    dcBlocker.bypass.switchTo(dcBlock->getParameter()->getModulatedValue() > 0.0f ? 1.0f : 0.0f);
    leftSign = signFor(invertLeft->getParameter()->getModulatedValue());
    rightSign = signFor(invertRight->getParameter()->getModulatedValue());
}

void MixUtilityEffect::reset()
{
    Effect::reset();
    // The signs are left alone because they are settings, not signal history.
    gain.reset();
    dcBlocker.reset();
}

void MixUtilityEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    gain.setDomain(domain);
    dcBlocker.setDomain(domain);
}

StereoFrame MixUtilityEffect::processStereoFrame(StereoFrame input)
{
    const StereoFrame g = gain.processStereo(input);
    // With a settled gain of 2 and the left channel inverted, a left input of 0.5 enters the
    // blocker as -1.0.
    return dcBlocker.processStereo({g.left * leftSign, g.right * rightSign});
}

float MixUtilityEffect::processMonoSample(float input)
{
    // Mono takes the left channel's sign only.
    return dcBlocker.processMono(gain.processMono(input) * leftSign);
}
