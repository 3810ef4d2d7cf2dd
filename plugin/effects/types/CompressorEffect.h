#pragma once

#include "dsp/QMCompressorWithFilter.h"
#include "effects/types/BaseDynamicsEffect.h"

#include <memory>

class EffectIconButton;
class EffectSlider;

// A look-ahead compressor with a filtered detector, makeup gain and an aligned dry/wet mix.
class CompressorEffect : public BaseDynamicsEffect
{
public:
    CompressorEffect(EffectRow* row, EffectComponent* frame);
    ~CompressorEffect() override;

    void updateParameters() override;
    void reset() override;
    void setDomain(gam::Domain& domain) override;
    int getLatencySamples() const override { return core.getLatencySamples(); }
    StereoFrame processStereoFrame(StereoFrame input) override { return processAligned(core, input); }
    float processMonoSample(float input) override { return processAlignedMono(core, input); }

    QMCompressorWithFilter core{0.02, 0.02};
    std::unique_ptr<EffectSlider> lookahead, filter, threshold, ratio, attack, release, knee, makeup;
    std::unique_ptr<EffectIconButton> peak;
};
