#pragma once

#include "dsp/reverbs/DiffuserCombPair.h"
#include "effects/Effect.h"

#include <memory>

// A pair of all-pass diffusers per channel, meant to follow a delay. AMOUNT sets their feedback; the
// feed-forward stays at its construction value, so only AMOUNT 0.71 is an exact all-pass.
class DiffuseEffect : public Effect
{
public:
    static constexpr int mixX = 150;
    static constexpr float maximumFeedback = 0.99f;

    DiffuseEffect(EffectRow* row, EffectComponent* frame);
    ~DiffuseEffect() override;

    void updateParameters() override;
    void clear() override;
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override
    {
        return {left.process(input.left) * wetScale, right.process(input.right) * wetScale};
    }
    float processMonoSample(float input) override { return left.process(input) * wetScale; }

    DiffuserCombPair left, right;
    // 1 over the pair's peak gain: away from 0.71 the sections are combs whose teeth copies in series
    // would multiply.
    float wetScale = 1.0f;
    std::unique_ptr<EffectSlider> amount;
};
