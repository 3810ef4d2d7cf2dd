/*
 * Runs the signal through a bit crusher and then a sample-rate reducer. updateParameters passes
 * the algorithm and bit amount to the crusher and a limited rate to the reducer's smoother. The
 * crusher's own crossfade blends its result with the input before the reducer sees it, so the rate
 * reduction acts on the blend. Mono and stereo follow the same path.
 */
#include "effects/types/BitcrushEffect.h"

#include "gui/controls/QMComboBox.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMMixParameters.h"
#include "processor/parameters/QMParameterComboBox.h"

#include <cmath>

namespace
{
// Indexed by the mode selector's button number, so the order must match the item list in the
// constructor and each item needs an entry.
const char* const modeTooltips[] = {
    "Bitcrush: Traditional bitcrushing.",
    "Bit AND: The input is converted to a 32-bit integer representation. The BITS control generates a second "
    "32-bit number. The output is the logical AND of the two numbers.",
    "Bit XOR: The input is converted to a 32-bit integer representation. The BITS control generates a second "
    "32-bit number. The output is the logical XOR of the two numbers.",
    "Bent: This algorithm simulates various failures and interactions on a circuit bent instrument.",
    "CRISPR: This is a light algorithm that focuses on crushing mostly inaudible bits. In general, this can "
    "add a bright crispness to a sound.",
    "Dust: This is a different type of AND algorithm. It produces less aggressive results than the main Bit "
    "AND mode.",
};
} // namespace

BitcrushEffect::BitcrushEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    auto* bitsParameter = new QMParameterPercent("Bits", 1.0f, "Bits");
    // Random values stay at 0.3 or above, which keeps randomising away from the lowest bit
    // amounts.
    bitsParameter->randomMinimum = 0.3f;
    bitsParameter->randomMaximum = 1.0f;
    bits = makeSlider("BITS", bitsParameter, "Bits: Sets the number of bits used to represent the signal.");
    sampleRate = makeSlider("S.RATE", new QMParameterSampleRate(), "S. Rate: Sets the sampling rate.");
    mode = makeRadioCombo("MODE", "MODE", "BitMode",
                          {"Bitcrush", "Bit AND", "Bit XOR", "Bent", "CRISPR", "Dust"}, 0.0f, modeWidth,
                          modeColumns);
    // The bound is the number of buttons, so an item added without a tooltip would read past the
    // table.
    for (int i = 0; i < mode->buttons.size(); ++i)
        mode->buttons[i]->setTooltip(TRANS(modeTooltips[i]));
    finishPanel();

    id = "bitcrush";
    category = 1;
    displayName = "Bitcrush";
    helpText =
        "Bitcrush: This is a lo-fi effect that mimics the behavior of old digital equipment by lowering "
        "the resolution of the input signal. Six algorithms offer a variety of timbres, from classic "
        "quantisation to broken circuits.";
    // Moves the bit amount from 0, which switches the crusher in before the first sample.
    updateParameters();
}

BitcrushEffect::~BitcrushEffect() = default;

void BitcrushEffect::updateParameters()
{
    Effect::updateParameters();
    crusher.mode = QMComboBox::itemIndexFor(mode->getParameter()->getModulatedValue());
    crusher.setBits(bits->getParameter()->getModulatedValue());
    const float rate = sampleRate->getParameter()->getModulatedValue();
    // Written so that NaN also ends at the lowest rate, since any comparison with NaN is false. A
    // rate of 0.004 becomes 0.01, and 0.5 passes unchanged.
    reducer.rateSmoother.setTarget(rate >= lowestRate ? rate : lowestRate);
}

// Both stages hold state between samples, so both are reset with the base.
void BitcrushEffect::reset()
{
    Effect::reset();
    reducer.reset();
    crusher.reset();
}

void BitcrushEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    crusher.setDomain(domain);
    reducer.setDomain(domain);
}

// The crusher processes each frame even when the crossfade favours the input, so its state keeps
// up with the signal.
StereoFrame BitcrushEffect::processStereoFrame(StereoFrame input)
{
    return reducer.processStereo(crusher.crossfade.mixStereo(input, crusher.processStereo(input)));
}

float BitcrushEffect::processMonoSample(float input)
{
    return reducer.processMono(crusher.crossfade.mix(input, crusher.processMono(input)));
}
