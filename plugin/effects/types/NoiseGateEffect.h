#pragma once

#include "dsp/dynamics/QMGate.h"
#include "effects/types/AlignedDynamicsEffect.h"

#include <memory>

class EffectButtonModulated;
class EffectIconButton;
class EffectSlider;

// A look-ahead gate with hold, hysteresis, a reduction depth and a flipped mode, mixed against the input
// through the gate's own look-ahead lines.
class NoiseGateEffect : public AlignedDynamicsEffect<QMGate>
{
public:
    static constexpr int flipButtonY = 38;

    NoiseGateEffect(EffectRow* row, EffectComponent* frame);
    ~NoiseGateEffect() override;

    void updateParameters() override;

    std::unique_ptr<EffectSlider> lookahead, threshold, attack, hold, release, reduction;
    std::unique_ptr<EffectButtonModulated> flip;
    std::unique_ptr<EffectSlider> hysteresis;
    std::unique_ptr<EffectIconButton> peak;
};
