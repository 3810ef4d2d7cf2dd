#pragma once

#include "dsp/filters/QMDCFilter.h"
#include "dsp/utilities/QMInterpolatedGain.h"
#include "effects/Effect.h"

#include <memory>

class EffectSlider;

// Housekeeping at the end of a chain: a gliding gain, a polarity switch per channel and a DC blocker that
// fades in and out. It never mixes in the dry signal.
class MixUtilityEffect : public Effect
{
public:
    MixUtilityEffect(EffectRow* row, EffectComponent* frame);
    ~MixUtilityEffect() override;

    void updateParameters() override;
    void reset() override;
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override;
    float processMonoSample(float input) override;

    QMInterpolatedGain gain{0.01f, 1.0f};
    QMDCFilter dcBlocker;
    float leftSign = 1.0f;
    float rightSign = 1.0f;
    std::unique_ptr<EffectSlider> gainSlider;
    std::unique_ptr<EffectButtonModulated> dcBlock;
    std::unique_ptr<EffectButtonModulated> invertLeft;
    std::unique_ptr<EffectButtonModulated> invertRight;
};
