/*
 * Ties one filter core for both channels to the three controls that set it: parameter updates
 * write the core's settings, and the sample methods run on them.
 */
#pragma once

#include "dsp/filters/QMLadderFilter.h"
#include "effects/Effect.h"

#include <memory>

class EffectSlider;
class QMRadioCombo;

// A nonlinear four-stage ladder low-pass per channel with a selectable output stage.
class LadderFilterEffect : public Effect
{
public:
    static constexpr int modeWidth = 60;
    static constexpr float lowestCutoff = 20.0f;
    static constexpr float highestCutoff = 17500.0f;
    // What the core gets at a resonance control value of 1; the scaling is linear, so 0.5 gives 2.
    static constexpr float maximumResonance = 4.0f;

    LadderFilterEffect(EffectRow* row, EffectComponent* frame);
    // Defined where the controls' types are complete, as unique_ptr cannot delete a type that is
    // only forward declared.
    ~LadderFilterEffect() override;

    void updateParameters() override;
    void clear() override { core.clear(); }
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override { return core.processStereo(input); }
    // Mono runs on the left channel's filter alone.
    float processMonoSample(float input) override { return core.processSample(core.left, input); }

    QMLadderFilter core;
    std::unique_ptr<EffectSlider> cutoff, resonance;
    std::unique_ptr<QMRadioCombo> stage;
};
