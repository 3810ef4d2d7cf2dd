#pragma once

#include "dsp/modeffects/QMChorus.h"
#include "effects/types/ModulationCoreEffect.h"

#include <memory>

// Two short delays swept in quadrature by one sine: detuned copies that thicken the signal.
class ChorusEffect : public ModulationCoreEffect<QMChorus>
{
public:
    static constexpr float rateLowMaximum = 5.0f;
    static constexpr float feedbackScale = 0.9f;
    // Seconds of sweep at full DEPTH.
    static constexpr float depthSeconds = 0.002f;

    ChorusEffect(EffectRow* row, EffectComponent* frame);
    ~ChorusEffect() override;

    void updateParameters() override;

    std::unique_ptr<EffectSlider> depth, feedback;
};
