#pragma once

#include "effects/Effect.h"

#include <memory>

class EffectSlider;

// A rational waveshaper between a square (positive shape) and a needle (negative shape), then a split
// stage that pushes both halves away from zero (or towards it).
class VeskShapeEffect : public Effect
{
public:
    static constexpr double silenceBelow = 1.0e-5;
    static constexpr double shapeScale = 0.99;

    VeskShapeEffect(EffectRow* row, EffectComponent* frame);
    ~VeskShapeEffect() override;

    // The shape stage for coefficient k; inputs below 1e-5 in magnitude pass unchanged.
    static float shape(float x, float k) noexcept;
    // The split stage for offset o.
    static float split(float x, float o) noexcept;

    void updateParameters() override;
    StereoFrame processStereoFrame(StereoFrame input) override
    {
        const float l = processMonoSample(input.left);
        return {l, processMonoSample(input.right)};
    }
    float processMonoSample(float input) override { return split(shape(input, k), o); }

    float k = 0.0f;
    float o = 0.0f;
    std::unique_ptr<EffectSlider> shapeSlider, splitSlider;
};
