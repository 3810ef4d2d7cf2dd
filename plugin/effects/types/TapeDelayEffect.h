#pragma once

#include "dsp/delays/QMTapeDelay.h"
#include "effects/types/BaseDelayEffect.h"

#include <memory>

// A tape echo: the delay times glide, so moving them bends the echoes' pitch, and WOW wobbles the head.
class TapeDelayEffect : public BaseDelayEffect
{
public:
    TapeDelayEffect(EffectRow* row, EffectComponent* frame);
    ~TapeDelayEffect() override;

    void updateParameters() override;
    void reset() override;
    void clear() override { core.clear(); }
    void clearToSilence() override
    {
        BaseDelayEffect::clearToSilence();
        core.clearFeedback();
    }
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override { return core.processStereo(input); }
    float processMonoSample(float input) override { return core.processMono(input); }

    QMTapeDelay core;
    std::unique_ptr<EffectSlider> wow;
};
