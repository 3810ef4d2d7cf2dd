#pragma once

#include "dsp/delays/QMWindowedMultitapDelay.h"
#include "effects/types/DelayCoreEffect.h"

#include <memory>

// A delay of up to 16 taps per channel, their spacing and loudness shaped by two curves.
class MultitapEffect : public DelayCoreEffect<QMWindowedMultitapDelay>
{
public:
    static constexpr float maxSeconds = 10.0f;
    static constexpr int tapCapacity = 16;

    MultitapEffect(EffectRow* row, EffectComponent* frame);
    ~MultitapEffect() override;

    void updateParameters() override;

    std::unique_ptr<EffectSlider> taps, space, amps;
};
