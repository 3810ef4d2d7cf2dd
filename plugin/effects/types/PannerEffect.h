#pragma once

#include "dsp/utilities/QMPanner.h"
#include "effects/Effect.h"

#include <memory>

class EffectSlider;

// Moves the signal within the stereo field under one of three pan laws; mono passes unpanned.
class PannerEffect : public Effect
{
public:
    static constexpr int lawWidth = 65;

    PannerEffect(EffectRow* row, EffectComponent* frame);
    ~PannerEffect() override;

    void updateParameters() override;
    void reset() override;
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override { return core.process(input); }
    float processMonoSample(float input) override { return input; }

    QMPanner core;
    std::unique_ptr<EffectSlider> pan;
    std::unique_ptr<QMRadioCombo> panLaw;
};
