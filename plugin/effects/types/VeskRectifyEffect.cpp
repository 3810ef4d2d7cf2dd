/*
 * Carries the two half-wave gains and the DC switch from the panel to the smoothers and filter
 * that the header's process methods use. Gains are sent as targets and glide there sample by
 * sample.
 */
#include "effects/types/VeskRectifyEffect.h"

#include "modulation/EffectButtonModulated.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMMixParameters.h"

VeskRectifyEffect::VeskRectifyEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    // The tooltip and label vary per slider, but name serves as both the first and the last
    // constructor argument, so each parameter uses one string for both.
    auto makeGain = [this](const char* label, const char* name, float defaultValue, const char* tooltip)
    {
        auto slider = makeSlider(label, new QMParameterPercentBipolar(name, defaultValue, name), tooltip);
        slider->knob->setDisplayFlag(true);
        return slider;
    };
    upperSlider = makeGain("UPPER", "Upper", 1.0f,
                           "Upper: Sets the amplitude and polarity of all signal components above 0.");
    lowerSlider = makeGain("LOWER", "Lower", 0.5f,
                           "Lower: Sets the amplitude and polarity of all signal components below 0.");
    dcBlock = std::make_unique<EffectButtonModulated>("DC BLOCK", juce::String(), 1.0f, this, getManager(),
                                                      true, "DCBLOCK");
    dcBlock->setHelpText(TRANS("DC Block: Activates a DC Filter to remove DC offset from the signal."));
    placeControl(*dcBlock, dcButtonY);
    finishPanel();

    id = "veskRectify";
    displayName = "Vesk Rectify";
    category = 1;
    helpText =
        "Vesk Rectify: This is a bipolar rectifier taken from Vesk's top row of distortion controls. An "
        "input signal is split into its positive and negative components. These components can then be "
        "manipulated separately. By setting one slider to 0%, you can achieve half-wave rectification. By "
        "setting one slider to -100%, you can achieve full-wave rectification.";
    // Reads all three controls, so it has to follow their creation.
    updateParameters();
}

VeskRectifyEffect::~VeskRectifyEffect() = default;

void VeskRectifyEffect::updateParameters()
{
    Effect::updateParameters();
    upper.setTarget(upperSlider->getParameter()->getModulatedValue());
    lower.setTarget(lowerSlider->getParameter()->getModulatedValue());
    // The filter's switch receives exactly 1 or 0, whatever the modulated value is: 0.2 counts as
    // on, while 0 and below count as off.
    dcFilter.bypass.switchTo(dcBlock->getParameter()->getModulatedValue() > 0.0f ? 1.0f : 0.0f);
}

// Unlike clearToSilence, this also resets the two gain smoothers.
void VeskRectifyEffect::reset()
{
    Effect::reset();
    upper.reset();
    lower.reset();
    dcFilter.reset();
}

// The smoothers need the domain too, since their glide time is given in seconds and they are
// stepped per sample.
void VeskRectifyEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    dcFilter.setDomain(domain);
    upper.setDomain(domain);
    lower.setDomain(domain);
}
