#pragma once

#include "dsp/delays/QMWindowedReverseDelay.h"
#include "effects/types/DelayCoreEffect.h"

// A delay that plays windowed chunks of its input backwards; echoes fed back alternate in direction.
class ReverseDelayEffect : public DelayCoreEffect<QMWindowedReverseDelay>
{
public:
    ReverseDelayEffect(EffectRow* row, EffectComponent* frame);

    void updateParameters() override;
};
