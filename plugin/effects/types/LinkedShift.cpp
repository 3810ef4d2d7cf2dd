/*
 * Builds the controls shared by effects that shift left and right separately, and does the two
 * steps those effects need on each update: choosing the scale and linking the channels. The
 * functions keep no state of their own; it all lives in the parameters and the effect passed in.
 */
#include "effects/types/LinkedShift.h"

#include "effects/Effect.h"
#include "modulation/EffectLinkButton.h"
#include "modulation/EffectSlider.h"
#include "modulation/ModulationComboBox.h"
#include "processor/parameters/QMParameterScaleSelector.h"
#include "processor/parameters/QMPitchParameters.h"

namespace LinkedShift
{
QMQuantizedPitchParam* makeQuantizedShift(const char* name, const char* key, int octaves)
{
    // Returned as a bare pointer with no owner yet, so the caller must hand it to something that
    // takes it over.
    auto* p = new QMQuantizedPitchParam(name, key, octaves);
    p->randomMinimum = 0.1f;
    p->randomMaximum = 0.9f;
    return p;
}

void showAsShift(EffectSlider& slider, const char* shortLabel)
{
    slider.knob->setDisplayFlag(true);
    slider.shortLabel.setText(shortLabel, juce::dontSendNotification);
}

std::unique_ptr<ModulationComboBox> addQuantizeSelector(Effect& effect, ModulationManager* manager)
{
    auto selector = std::make_unique<ModulationComboBox>(
        "Quantize", new QMParameterScaleSelector("Scale", "Scale"), &effect, manager);
    effect.addAndMakeVisible(*selector);
    return selector;
}

std::unique_ptr<EffectLinkButton> addLinkButton(Effect& effect, ModulationManager* manager,
                                                const juce::String& help)
{
    auto button = std::make_unique<EffectLinkButton>(&effect, manager);
    button->setHelpText(TRANS(help));
    button->getProperties().set("customSpacing", true);
    effect.addAndMakeVisible(*button);
    // The header list holds a bare pointer while the returned unique_ptr is the owner, so the
    // caller must keep the button alive for as long as the effect uses that list.
    effect.headerItems.push_back(button.get());
    return button;
}

bool applyScale(QMQuantizedPitchParam& left, QMQuantizedPitchParam& right, int scaleIndex)
{
    // Both calls are made before the results are combined. Inside one || expression, a change on
    // the left would skip the call on the right and leave that channel on the old scale.
    const bool leftChanged = left.setScale(scaleIndex);
    const bool rightChanged = right.setScale(scaleIndex);
    return leftChanged || rightChanged;
}

float rightRatio(QMPitchShiftParam& left, QMPitchShiftParam& right, bool linked)
{
    if (!linked)
        return right.getModulatedValue();
    // The knob position is copied, not its modulation: with left at 0.6 and right at 0.5, the
    // right is stored as 0.6, and the next call finds them equal and stores nothing.
    const float v = left.getValue();
    if (right.getValue() != v)
        right.setNormalisedValue(v, true);
    // The right parameter's own modulation has no effect while linked.
    return left.getModulatedValue();
}
} // namespace LinkedShift
