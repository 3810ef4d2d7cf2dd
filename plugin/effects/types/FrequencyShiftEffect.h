#pragma once

#include "dsp/modeffects/QMFrequencyShifter.h"
#include "effects/types/ModulationCoreEffect.h"

#include <memory>

// Moves every partial up or down by the same number of hertz (the signed RATE), with feedback.
class FrequencyShiftEffect : public ModulationCoreEffect<QMFrequencyShifter>
{
public:
    // 2 pi as the rotation takes it, in single precision.
    static constexpr float twoPi = 6.2831854820251465f;

    FrequencyShiftEffect(EffectRow* row, EffectComponent* frame);
    ~FrequencyShiftEffect() override;

    void updateParameters() override;
    void clearToSilence() override
    {
        ModulationCoreEffect::clearToSilence();
        core.clearFeedback();
    }

    std::unique_ptr<EffectSlider> feedback;
};
