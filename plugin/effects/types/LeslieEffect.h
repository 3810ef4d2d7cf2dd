#pragma once

#include "dsp/modeffects/QMRotarySpeaker.h"
#include "effects/types/ModulationCoreEffect.h"

#include <memory>

// A rotating speaker cabinet: two rotors split at a crossover, each swinging phase and level.
class LeslieEffect : public ModulationCoreEffect<QMRotarySpeaker>
{
public:
    LeslieEffect(EffectRow* row, EffectComponent* frame);
    ~LeslieEffect() override;

    void updateParameters() override;
    void clearToSilence() override
    {
        ModulationCoreEffect::clearToSilence();
        core.clearStates();
    }

    std::unique_ptr<EffectSlider> size, cutoff;
};
