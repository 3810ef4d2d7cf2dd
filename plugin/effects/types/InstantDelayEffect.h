#pragma once

#include "dsp/delays/QMInstantDelay.h"
#include "effects/types/DelayCoreEffect.h"

#include <memory>

// A delay whose time moves without clicks or pitch change, with an optional random jitter of the time.
class InstantDelayEffect : public DelayCoreEffect<QMInstantDelay>
{
public:
    InstantDelayEffect(EffectRow* row, EffectComponent* frame);
    ~InstantDelayEffect() override;

    void updateParameters() override;

    std::unique_ptr<EffectSlider> jitter;
};
