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
    // Up to this feedback the wet is divided by the pair's peak gain; above it, by its growth in power.
    static constexpr float levelFeedback = 0.75f;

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
    // Up to levelFeedback, 1 over the pair's peak gain: away from 0.71 the sections are combs whose teeth
    // copies in series would multiply. Above it the peak belongs to ever narrower teeth (it grows as
    // 1 / (1 - fbk)^2) while the longer echoes add power as 1 / (1 - fbk): the wet keeps the power it has
    // at levelFeedback, so more AMOUNT rings longer at the same level instead of fading out.
    float wetScale = 1.0f;
    // The pair's peak and power gains at levelFeedback.
    float levelPeak = 1.0f;
    float levelPower = 1.0f;
    std::unique_ptr<EffectSlider> amount;
};
