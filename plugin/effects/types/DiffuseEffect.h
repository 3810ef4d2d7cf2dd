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

    DiffuseEffect(EffectRow* row, EffectComponent* frame);
    ~DiffuseEffect() override;

    void updateParameters() override;
    void clear() override;
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override
    {
        return {left.process(input.left), right.process(input.right)};
    }
    float processMonoSample(float input) override { return left.process(input); }

    DiffuserCombPair left, right;
    std::unique_ptr<EffectSlider> amount;
};
