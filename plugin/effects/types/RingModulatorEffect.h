#pragma once

#include "dsp/modeffects/QMRingMod.h"
#include "effects/types/ModulationCoreEffect.h"

#include <memory>

// The signal times a sine carrier, blended towards a diode ring model by ANALOG.
class RingModulatorEffect : public ModulationCoreEffect<QMRingMod>
{
public:
    RingModulatorEffect(EffectRow* row, EffectComponent* frame);
    ~RingModulatorEffect() override;

    void updateParameters() override;
    // The core has no smoothers: a reset restarts the carrier.
    void reset() override;

    std::unique_ptr<EffectSlider> analog;
};
