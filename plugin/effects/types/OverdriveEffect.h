/*
 * Declares the overdrive effect: three sliders set the core's levels, and both the stereo and the
 * mono path run through that one core.
 */
#pragma once

#include "dsp/shapers/QMOverdrive.h"
#include "effects/Effect.h"

#include <memory>

class EffectSlider;

// Boosts signals below a gliding threshold and shapes those above it.
class OverdriveEffect : public Effect
{
public:
    OverdriveEffect(EffectRow* row, EffectComponent* frame);
    ~OverdriveEffect() override;

    void updateParameters() override;
    void reset() override;
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override { return core.processStereo(input); }
    float processMonoSample(float input) override { return core.processMono(input); }

    // Holds the processing state, so reset and setDomain must both reach it as well as the base.
    QMOverdrive core;
    std::unique_ptr<EffectSlider> threshold;
    std::unique_ptr<EffectSlider> gain;
    std::unique_ptr<EffectSlider> trim;
};
