/*
 * Drives a stereo ladder low-pass from three controls: cutoff, resonance and the stage whose
 * output is heard. Each parameter update turns the modulated control values into the units the
 * core takes and writes the same numbers to both channels, so left and right share one setting.
 * The sample methods then only run the core.
 */
#include "effects/types/LadderFilterEffect.h"

#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMFrequencyParameters.h"
#include "processor/parameters/QMMixParameters.h"
#include "processor/parameters/QMParameterComboBox.h"

#include <cmath>

LadderFilterEffect::LadderFilterEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    auto* cutoffParameter = new QMParameterFilter("Cutoff", "Cutoff", 1.0f);
    // Randomising stays at or above 0.2 of the range, which keeps it away from a nearly closed
    // filter.
    cutoffParameter->randomMinimum = 0.2f;
    cutoffParameter->randomMaximum = 1.0f;
    cutoff = makeSlider("CUTOFF", cutoffParameter, "Cutoff: Set the cutoff frequency of the filter.");
    auto* resonanceParameter = new QMParameterPercent("RES", 0.0f, "RES");
    resonanceParameter->randomMaximum = 0.6f;
    resonance = makeSlider("REZ", resonanceParameter, "Resonance: Sets the filter's resonance.");
    stage = makeRadioCombo("FilterMode", "Filter Mode", "FiltMode",
                           {"Stage 1", "Stage 2", "Stage 3", "Stage 4"}, 1.0f, modeWidth, 1);
    stage->setTooltip(
        "Stages: This determines the overall slope of the filter. Higher stages produce a sharper "
        "cutoff slope and deeper filtering.");
    finishPanel();

    id = "ladderFilter";
    category = 3;
    displayName = "Ladder Filter";
    helpText =
        "Ladder Filter: This is a multi-stage low-pass filter with a lot more character than the Basic "
        "Filter. It is based on a famous hardware synthesizer filter. Changing the active stage will change "
        "the slope and resonance of the filter.";
    // The update reads all three controls, so it can only run once they exist.
    updateParameters();
}

LadderFilterEffect::~LadderFilterEffect() = default;

void LadderFilterEffect::updateParameters()
{
    Effect::updateParameters();
    float hz = cutoff->getParameter()->getModulatedValue();
    // jlimit lets a NaN through because its comparisons are all false, so non-finite values are
    // caught first and open the filter fully. Otherwise 5 Hz becomes 20 and 20000 Hz becomes
    // 17500.
    hz = std::isfinite(hz) ? juce::jlimit(lowestCutoff, highestCutoff, hz) : highestCutoff;
    // The core takes an angular frequency: 1000 Hz becomes about 6283 radians per second.
    const double radians = core.twoPi * (double)hz;
    const double res = maximumResonance * (double)resonance->getParameter()->getModulatedValue();
    // The cast drops the fraction before the clamp: 2.7 selects index 2, and 5.0 ends at 3, the
    // last stage.
    const int out = juce::jlimit(0, 3, (int)stage->getParameter()->getModulatedValue());
    for (auto* channel : {&core.left, &core.right})
    {
        channel->cutoff = radians;
        channel->resonance = res;
        channel->outputStage = out;
    }
}

void LadderFilterEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    core.setDomain(domain);
}
