/*
 * Adds a bias to the input, amplifies the sum, folds it with the chosen curve and removes the DC
 * that results. Bias and gain are smoothed, and the curve changes at once with the mode. The order
 * matters: the bias is amplified along with the signal, so raising the gain also moves the folding
 * point.
 */
#include "effects/types/WavefoldEffect.h"

#include "gui/controls/QMComboBox.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMLevelParameters.h"
#include "processor/parameters/QMMixParameters.h"
#include "processor/parameters/QMParameterComboBox.h"

WavefoldEffect::WavefoldEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    // The item order is tied to the curves: item 0 picks curve 2, item 1 curve 3 and item 2 curve
    // 4. Reordering or adding items means changing the tooltips below, and numModes too if the
    // count changes.
    mode = makeRadioCombo("MODE", "Clip Mode", "ClipMode", {"Wavefold", "Overfold", "Harsh Fold"}, 0.0f,
                          modeWidth, 1);
    auto* gainParameter = new QMVeskGainParam("Gain", "Gain", 0.5f);
    gainParameter->setMaximumGain(maximumGain);
    gain = makeSlider("GAIN", gainParameter,
                      "Gain: Applies gain to the input signal, effectively determining the number of folds.");
    auto* biasParameter = new QMParameterPercentBipolar("Bias", 0.5f, "Bias");
    biasParameter->randomMinimum = 0.33f;
    biasParameter->randomMaximum = 0.66f;
    bias =
        makeSlider("BIAS", biasParameter,
                   "Bias: Adds DC Bias to the input signal, changing the shape and symmetry of the folds.");
    finishPanel();
    // Gives the shaper a valid curve before the first updateParameters, which leaves the curve
    // alone if the mode is outside the list.
    curve.setType(firstCurve);

    id = "wavefold";
    category = 1;
    displayName = "Wavefold";
    helpText = "This effect provides three different foldover distortion algorithms. Foldover reflects loud "
               "signals back around their boundaries instead of clipping them. It sounds especially good on "
               "simple harmonic material such as sine waves.";
    mode->buttons[0]->setTooltip(
        TRANS("Wavefold: Reflects a signal around its boundaries by running it through a sine equation."));
    mode->buttons[1]->setTooltip(
        TRANS("Overfold: Combines the Wavefold algorithm with an Overdrive algorithm to "
              "provide a warmer sound for some signals."));
    mode->buttons[2]->setTooltip(TRANS("Harsh Fold: Reflects the signal by using a quick-and-dirty algorithm "
                                       "that creates a much harsher, more digital sound."));
    updateParameters();
}

WavefoldEffect::~WavefoldEffect() = default;

void WavefoldEffect::updateParameters()
{
    Effect::updateParameters();
    // Any other mode keeps the curve it has.
    const int m = QMComboBox::itemIndexFor(mode->getParameter()->getModulatedValue());
    if (m >= 0 && m < numModes)
        curve.setType(firstCurve + m);
    inputGain.setTarget(gain->getParameter()->getModulatedValue());
    biasSmoother.setValue(bias->getParameter()->getModulatedValue());
}

void WavefoldEffect::reset()
{
    Effect::reset();
    inputGain.reset();
    biasSmoother.reset();
}

void WavefoldEffect::clearToSilence()
{
    Effect::clearToSilence();
    // Silence through the bias gives a constant that the blocker holds back: it forgets the rest of its
    // input but not that, or emptying it would let the constant out as a thump.
    const float atRest = curve.curveFunction(inputGain.current * biasSmoother.current);
    dcBlocker.blockerLeft.settle(atRest);
    dcBlocker.blockerRight.settle(atRest);
}

void WavefoldEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    dcBlocker.setDomain(domain);
    inputGain.setDomain(domain);
    biasSmoother.setDomain(domain);
}

StereoFrame WavefoldEffect::processStereoFrame(StereoFrame input)
{
    // Taken once per frame so that both channels fold around the same bias and the glide runs at
    // its normal speed.
    const float b = biasSmoother.getNextValue();
    // An input of 0.5 with a bias of 0.1 and a gain of 4 reaches the curve as 2.4.
    const StereoFrame driven = inputGain.processStereo({input.left + b, input.right + b});
    return dcBlocker.processStereo({curve.curveFunction(driven.left), curve.curveFunction(driven.right)});
}

float WavefoldEffect::processMonoSample(float input)
{
    const float b = biasSmoother.getNextValue();
    return dcBlocker.processMono(curve.curveFunction(inputGain.processMono(input + b)));
}
