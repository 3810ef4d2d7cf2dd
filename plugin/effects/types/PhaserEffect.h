#pragma once

#include "dsp/modeffects/QMPhaser.h"
#include "effects/types/ModulationCoreEffect.h"

#include <memory>

class EffectIconButton;

// Swept chains of first-order all-passes summed with the dry signal, so that phases cancel.
class PhaserEffect : public ModulationCoreEffect<QMPhaser>
{
public:
    static constexpr int maximumStages = 48;
    static constexpr float rateLowMaximum = 5.0f;
    static constexpr float rateStart = 0.3f;
    static constexpr float feedbackScale = 0.95f;
    // At most half a cycle between the channels.
    static constexpr float stereoScale = 0.5f;

    PhaserEffect(EffectRow* row, EffectComponent* frame);
    ~PhaserEffect() override;

    void updateParameters() override;
    void clearToSilence() override
    {
        ModulationCoreEffect::clearToSilence();
        core.clearFeedback();
        core.dcFilter.clear();
    }

    std::unique_ptr<EffectSlider> stages, depth, centre, tune, feedback, phase, stereo;
    std::unique_ptr<EffectIconButton> invert;
};
