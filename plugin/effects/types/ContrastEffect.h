#pragma once

#include "effects/Effect.h"

#include <cmath>
#include <memory>

class EffectSlider;

// A light phase distortion that adds brightness: y = x + sin(a sin(44/7 x) + 11/7 x), in single precision.
class ContrastEffect : public Effect
{
public:
    // The single-precision values of 44/7 and 11/7.
    static constexpr float innerScale = 6.2857141f;
    static constexpr float outerScale = 1.5714285f;

    ContrastEffect(EffectRow* row, EffectComponent* frame);
    ~ContrastEffect() override;

    static float shape(float x, float amount) noexcept
    {
        return x + std::sin(amount * std::sin(innerScale * x) + outerScale * x);
    }

    void updateParameters() override;
    StereoFrame processStereoFrame(StereoFrame input) override
    {
        const float l = processMonoSample(input.left);
        return {l, processMonoSample(input.right)};
    }
    float processMonoSample(float input) override { return shape(input, amount); }

    float amount = 0.0f;
    std::unique_ptr<EffectSlider> amountSlider;
};
