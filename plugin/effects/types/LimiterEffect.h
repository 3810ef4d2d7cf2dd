/*
 * Runs each sample through one limiter core, together with the detector signal that the base class
 * derives from the same input.
 */
#pragma once

#include "dsp/dynamics/QMLimiter.h"
#include "effects/types/BaseDynamicsEffect.h"

#include <memory>

class EffectSlider;

// A very fast compressor that holds the signal at its threshold; no look-ahead, and MIX is unused.
class LimiterEffect : public BaseDynamicsEffect
{
public:
    // 20 microseconds, which is less than one sample period at 48 kHz (about 20.8 microseconds).
    static constexpr double attackSeconds = 0.00002;
    // Only a starting value: the constructor's parameter update already replaces it with the
    // release control's.
    static constexpr double releaseSeconds = 0.5;

    LimiterEffect(EffectRow* row, EffectComponent* frame);
    // Defined where EffectSlider is complete, which unique_ptr needs in order to delete the
    // sliders.
    ~LimiterEffect() override;

    void updateParameters() override;
    void reset() override;
    void clearToSilence() override
    {
        Effect::clearToSilence();
        core.lookahead.clear();
    }
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override
    {
        return core.processStereo(input, detectorOf(input));
    }
    float processMonoSample(float input) override { return core.processMono(input, detectorOf(input)); }

    QMLimiter core{attackSeconds, releaseSeconds};
    std::unique_ptr<EffectSlider> threshold, release;
};
