/*
 * Builds a filter panel from a cutoff slider and an LP/HP choice, and feeds their modulated values
 * to the core whenever updateParameters runs. A mode change also affects the cutoff's text, so
 * updateParameters raises a flag and refreshControls redraws the text later. Resets and domain
 * changes go to the base first, then to the core.
 */
#include "effects/types/OnePoleFilterEffect.h"

#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectSlider.h"
#include "processor/parameters/QMFrequencyParameters.h"
#include "processor/parameters/QMParameterComboBox.h"

OnePoleFilterEffect::OnePoleFilterEffect(EffectRow* r, EffectComponent* f) : Effect(r, f)
{
    cutoffParameter = new QMParameterFilter("Cutoff", "Cutoff", 1.0f);
    cutoff = makeSlider("CUTOFF", cutoffParameter, "Cutoff: Set the cutoff frequency of the filter.");
    mode = makeRadioCombo("FilterMode", "Filter Mode", "FiltMode", {"LP", "HP"}, 0.0f, modeWidth);
    mode->buttons[0]->setTooltip("LP: Low-pass. Removes high frequencies.");
    mode->buttons[1]->setTooltip("HP: High-pass. Removes low frequencies.");
    finishPanel();

    id = "onePole";
    category = 3;
    displayName = "One Pole";
    helpText = "One Pole Filter: This is an extremely gentle filter. It is useful for taming frequencies "
               "without imparting a lot of character or color.";
    updateParameters();
    // Runs after updateParameters, so the core already has its cutoff target and mode when it
    // resets.
    core.reset();
}

OnePoleFilterEffect::~OnePoleFilterEffect() = default;

void OnePoleFilterEffect::updateParameters()
{
    Effect::updateParameters();
    core.cutoffSmoother.setTarget(cutoff->getParameter()->getModulatedValue());
    const int m = (int)mode->getParameter()->getModulatedValue();
    if (cutoffParameter->setFilterMode(m))
        modeChanged.store(true, std::memory_order_relaxed);
    // Item 0 is LP; any other index turns the high-pass on.
    core.highPass = m != 0;
}

void OnePoleFilterEffect::reset()
{
    Effect::reset();
    core.reset();
}

void OnePoleFilterEffect::refreshControls()
{
    Effect::refreshControls();
    // The exchange reads and clears the flag in one step, so a change raised between the two
    // cannot be lost.
    if (modeChanged.exchange(false, std::memory_order_relaxed))
        cutoff->refreshValueText();
}

void OnePoleFilterEffect::setDomain(gam::Domain& domain)
{
    Effect::setDomain(domain);
    core.setDomain(domain);
}
