/*
 * Offers a gain knob and a choice of clipping curves, both described by one table that supplies
 * the menu labels, the tooltips and the curve numbers. On each update the chosen item is
 * translated to a curve number and the knob's value becomes the target of a smoothed input gain.
 * The domain must reach that gain, as its glide is timed in samples.
 */
#include "effects/types/SaturationEffect.h"

#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMLevelParameters.h"
#include "processor/parameters/QMParameterComboBox.h"

// Row order is menu order, so moving a row changes which curve an item value selects. The curve
// numbers are not row positions: they skip 2 to 4, so item 2, "Distortion", selects curve 5.
const std::array<SaturationEffect::ClipMode, 8> SaturationEffect::clipModes{{
    {"Hard Clip", 0,
     "Hard Clip: If the absolute value of the signal exceeds 1.0, it is simply clipped to that boundary. "
     "This is "
     "an aggressive, digital-sounding form of distortion."},
    {"Soft Clip", 1,
     "Soft Clip: The signal is saturated using a parabolic equation. This will actually affect the sound of "
     "the "
     "entire signal in a subtle way. This clipping is more pleasant and analog sounding."},
    {"Distortion", 5, "Distortion: A more traditional distortion algorithm. Excellent for guitars."},
    {"Tube", 6,
     "Tube: A partially rectified saturator that greatly attenuates negative components of signals."},
    {"Tape", 7,
     "Tape: A modified soft clipper with a parabolic equation that more closely matches the saturation "
     "behavior "
     "of tape."},
    {"Gloubi", 8, "Gloubi: 'Gloubi-boulga' waveshaper."},
    {"Cubic", 9, "Cubic: The signal is multiplied by itself three times."},
    {"Sinus", 10,
     "Sinus: A saturation algorithm that shapes a signal using a sine without resorting to folding."},
}};

int SaturationEffect::curveForItem(float item) noexcept
{
    // The negated test also catches NaN, which fails both comparisons and must not reach the
    // integer cast below.
    if (!(item >= 0.0f && item < (float)clipModes.size()))
        return 0;
    // The cast drops any fraction, so 2.9 still reads row 2.
    return clipModes[(size_t)item].curve;
}

SaturationEffect::SaturationEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    gain = makeSlider("GAIN", new QMVeskGainParam("Gain", "Gain", 0.5f),
                      "Gain: Sets the amount of gain applied to the input signal before saturation.");
    juce::StringArray items;
    // Taking the labels from the table keeps button i and row i in step, which the tooltip loop
    // and curveForItem rely on.
    for (const auto& m : clipModes)
        items.add(m.text);
    clipMode =
        makeRadioCombo("CLIP MODE", "Clip Mode", "ClipMode", items, 0.0f, clipModeWidth, clipModeColumns);
    for (size_t i = 0; i < clipModes.size(); ++i)
        if (auto* b = clipMode->buttons[(int)i])
            b->setTooltip(TRANS(clipModes[i].tooltip));
    finishPanel();

    id = "saturation";
    displayName = "Saturation";
    category = 1;
    helpText =
        "Saturation: This effect contains a number of clipping and saturation algorithms. On complex "
        "material such as a drum mix they can sound much alike, but on simple material such as synth "
        "waveforms they differ a lot, so experiment with them. Enabling oversampling in the global options "
        "menu is recommended.";
    // Needs both controls to exist, since it dereferences them.
    updateParameters();
}

SaturationEffect::~SaturationEffect() = default;

void SaturationEffect::updateParameters()
{
    Effect::updateParameters();
    // The gain moves towards its target during processing, while the curve below is switched
    // directly.
    inputGain.setTarget(gain->getParameter()->getModulatedValue());
    curve.setType(curveForItem(clipMode->getParameter()->getScaledValue()));
}

void SaturationEffect::reset()
{
    Effect::reset();
    inputGain.reset();
}

void SaturationEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    inputGain.setDomain(domain);
}
