#pragma once

#include "dsp/QMGate.h"
#include "effects/types/BaseDynamicsEffect.h"

#include <memory>

class EffectButtonModulated;
class EffectIconButton;
class EffectSlider;

// A look-ahead gate with hold, hysteresis, a reduction depth and a flipped mode, mixed against the input
// through the gate's own look-ahead lines.
class NoiseGateEffect : public BaseDynamicsEffect
{
public:
    static constexpr int flipButtonY = 38;

    NoiseGateEffect(EffectRow* row, EffectComponent* frame);
    ~NoiseGateEffect() override;

    void updateParameters() override;
    void reset() override;
    void setDomain(gam::Domain& domain) override;
    int getLatencySamples() const override { return core.getLatencySamples(); }
    StereoFrame processStereoFrame(StereoFrame input) override { return processAligned(core, input); }
    float processMonoSample(float input) override { return processAlignedMono(core, input); }

    QMGate core{0.02, 0.02};
    std::unique_ptr<EffectSlider> lookahead, threshold, attack, hold, release, reduction;
    std::unique_ptr<EffectButtonModulated> flip;
    std::unique_ptr<EffectSlider> hysteresis;
    std::unique_ptr<EffectIconButton> peak;
};
