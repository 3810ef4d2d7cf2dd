#pragma once

#include "dsp/modeffects/QMVibrato.h"
#include "effects/types/ModulationCoreEffect.h"

#include <memory>

// One detuned copy: a short delay swept by a smooth periodic bump.
class VibratoEffect : public ModulationCoreEffect<QMVibrato>
{
public:
    static constexpr float rateStart = 0.3f;
    // DEPTH 1 swings the delay by 5 ms.
    static constexpr float depthDivisor = 200.0f;

    VibratoEffect(EffectRow* row, EffectComponent* frame);
    ~VibratoEffect() override;

    void updateParameters() override;

    std::unique_ptr<EffectSlider> depth;
};
