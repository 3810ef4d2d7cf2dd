#pragma once

#include "dsp/shapers/QMWavesetProcessor.h"
#include "effects/Effect.h"

#include <memory>

class EffectIconButton;
class EffectSlider;

// Applies a gain to wavesets (the stretches between zero crossings) chosen by group and by chance.
class WavesetEffect : public Effect
{
public:
    WavesetEffect(EffectRow* row, EffectComponent* frame);
    ~WavesetEffect() override;

    void updateParameters() override;
    void reset() override;
    void clear() override { core.clear(); }
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override { return core.processStereo(input); }
    float processMonoSample(float input) override { return core.processMono(input); }

    QMWavesetProcessor core;
    std::unique_ptr<EffectSlider> probability, size, sets, gain;
    std::unique_ptr<EffectIconButton> smooth;
};
