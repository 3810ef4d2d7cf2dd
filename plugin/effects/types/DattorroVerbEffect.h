#pragma once

#include "dsp/reverbs/QMDattorroReverb.h"
#include "effects/types/ReverbCoreEffect.h"

#include <memory>

// Calvex Reverb: a modulated plate reverb with its controls stretched to experimental extremes.
class DattorroVerbEffect : public ReverbCoreEffect<QMDattorroReverb>
{
public:
    // What the controls set on the plate.
    struct PlateSettings
    {
        float decay, inputDiffusion1, inputDiffusion2, decayDiffusion1, decayDiffusion2;
    };

    DattorroVerbEffect(EffectRow* row, EffectComponent* frame);
    ~DattorroVerbEffect() override;

    // From DECAY, TAIL and DIFFUSE as values and MODRATE and MODDEPTH as knob positions: heavy
    // modulation shortens the tail a little.
    static PlateSettings plateSettings(float decayValue, float modRatePosition, float modDepthPosition,
                                       float diffuseValue, float tailValue);

    void updateParameters() override;
    void clear() override { core.clear(); }

    std::unique_ptr<EffectSlider> bandwidth, damping, decay, modRate, modDepth, diffuse, tail;
};
