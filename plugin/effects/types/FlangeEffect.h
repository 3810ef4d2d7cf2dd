#pragma once

#include "dsp/modeffects/QMFlanger.h"
#include "effects/types/ModulationCoreEffect.h"

#include <memory>

// Two short delays swept by triangle LFOs and summed with the dry signal: the jet sound.
class FlangeEffect : public ModulationCoreEffect<QMFlanger>
{
public:
    static constexpr float rateLowMaximum = 2.0f;
    static constexpr float rateStart = 0.3f;
    static constexpr float feedbackScale = 0.9f;
    // Seconds of LFO swing at full DEPTH; the base delay spans 1..11 ms.
    static constexpr float depthSeconds = 0.01f;
    static constexpr float delaySeconds = 0.01f;
    static constexpr float shortestDelay = 0.001f;

    FlangeEffect(EffectRow* row, EffectComponent* frame);
    ~FlangeEffect() override;

    void updateParameters() override;
    void clearToSilence() override
    {
        ModulationCoreEffect::clearToSilence();
        core.clearFeedback();
    }

    std::unique_ptr<EffectSlider> delay, depth, feedback, stereo;
};
