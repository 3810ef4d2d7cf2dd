/*
 * Connects the cutoff, resonance and mode controls to one filter core. updateParameters gives the
 * core its cutoff target, resonance and type, and the block routine then runs it with either fixed
 * or gliding coefficients. A change of mode also alters how the cutoff reads, so a flag asks
 * refreshControls to rewrite that text.
 */
#include "effects/types/BasicFilterEffect.h"

#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMFrequencyParameters.h"
#include "processor/parameters/QMMixParameters.h"
#include "processor/parameters/QMParameterComboBox.h"

BasicFilterEffect::BasicFilterEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    cutoffParameter = new QMParameterFilter("Cutoff", "Cutoff", 1.0f);
    cutoff = makeSlider("CUTOFF", cutoffParameter, "Cutoff: Set the cutoff frequency of the filter.");
    resonance = makeSlider("REZ", new QMParameterResonance("Resonance", 0.0f, "Res"),
                           "Resonance: Sets the filter's resonance.");
    mode = makeRadioCombo("FilterMode", "Filter Mode", "FiltMode", {"LP", "HP", "BP"}, 0.0f, modeWidth);
    mode->getParameter()->randomMinimum = 0.0f;
    mode->getParameter()->randomMaximum = 1.0f;
    mode->buttons[0]->setTooltip("LP: Low-pass. Removes high frequencies.");
    mode->buttons[1]->setTooltip("HP: High-pass. Removes low frequencies.");
    mode->buttons[2]->setTooltip("BP: Band-pass. Permits a small range of frequencies.");
    finishPanel();

    id = "basicFilter";
    category = 3;
    displayName = "Basic Filter";
    helpText = "Basic Filter: This is a simple, traditional two-pole multi-mode filter. It is used to reduce "
               "selected frequency bands in the incoming signal.";
    // The controls are applied before the reset, so the core already has its cutoff target,
    // resonance and type by then.
    updateParameters();
    core.reset();
}

BasicFilterEffect::~BasicFilterEffect() = default;

// A REZ of 2 gives the biquad 0.25, so a higher REZ means a lower input there; REZ must stay above
// zero for the division.
void BasicFilterEffect::updateParameters()
{
    Effect::updateParameters();
    core.cutoffSmoother.setTarget(cutoff->getParameter()->getModulatedValue());
    // Handed to the biquad exactly so: its resonance input is 0.5 / REZ.
    core.biquad.res(0.5f / resonance->getParameter()->getModulatedValue());
    const int m = (int)mode->getParameter()->getModulatedValue();
    if (cutoffParameter->setFilterMode(m))
        modeChanged.store(true, std::memory_order_relaxed);
    // Item 1 is high-pass and 2 is band-pass; any other number gives low-pass.
    const auto wanted = m == 1 ? gam::HIGH_PASS : m == 2 ? gam::BAND_PASS_SKIRT : gam::LOW_PASS;
    if (core.biquad.type() != wanted)
        core.biquad.type(wanted);
}

void BasicFilterEffect::reset()
{
    Effect::reset();
    core.reset();
}

void BasicFilterEffect::refreshControls()
{
    Effect::refreshControls();
    // Reads and clears the flag in one step, so a mode change during the refresh is kept for the
    // next one.
    if (modeChanged.exchange(false, std::memory_order_relaxed))
        cutoff->refreshValueText();
}

// Empties the biquad's mono and stereo memories only; the cutoff glide keeps its place, and reset
// goes through the whole core.
void BasicFilterEffect::clear()
{
    core.biquad.zero();
    core.biquad.zeroStereo();
}

// The choice is made once per block. When the core reports a resting run, the coefficients in c
// serve all n frames; otherwise each frame goes through the core's own interpolating routine.
void BasicFilterEffect::processStereoFrames(float* left, float* right, int n)
{
    QMBiquad::StereoCoefficients c;
    if (core.prepareRestingRun(c))
        processFramesInPlace(left, right, n, [&](StereoFrame x) { return core.biquad.stepStereo(c, x); });
    else
        processFramesInPlace(left, right, n,
                             [this](StereoFrame x) { return core.QMInterpolatedFilter::processStereo(x); });
}

void BasicFilterEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    core.setDomain(domain);
}
