/*
 * Scales positive and negative samples by separate gliding gains, then passes the result through
 * the DC filter. The filter comes last because unequal gains shift the signal's average away from
 * zero.
 */
#pragma once

#include "dsp/filters/QMDCFilter.h"
#include "dsp/utilities/QMInterpolator.h"
#include "effects/Effect.h"

#include <memory>

class EffectButtonModulated;
class EffectSlider;

// A bipolar rectifier: separate gains for the positive and the negative half, then an optional DC blocker.
class VeskRectifyEffect : public Effect
{
public:
    static constexpr float glideSeconds = 0.01f;
    static constexpr int dcButtonY = 38;

    VeskRectifyEffect(EffectRow* row, EffectComponent* frame);
    ~VeskRectifyEffect() override;

    void updateParameters() override;
    void reset() override;
    void clearToSilence() override
    {
        // Only the filter holds past audio; the gains stay where they are.
        Effect::clearToSilence();
        dcFilter.clear();
    }
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override
    {
        // Stepped once per frame and shared, so both channels get equal gains and the glide keeps
        // its length.
        const float u = upper.step();
        const float l = lower.step();
        return dcFilter.processStereo({rectify(input.left, u, l), rectify(input.right, u, l)});
    }
    float processMonoSample(float input) override
    {
        const float u = upper.step();
        const float l = lower.step();
        return dcFilter.processMono(rectify(input, u, l));
    }

    static float rectify(float x, float upperGain, float lowerGain) noexcept
    {
        // With gains 1 and -1, an input of -0.4 becomes 0.4, full-wave rectification. Zero takes
        // the lower branch and stays zero.
        return x > 0.0f ? upperGain * x : lowerGain * x;
    }

    QMInterpolator upper{glideSeconds, 0.0f};
    QMInterpolator lower{glideSeconds, 0.0f};
    QMDCFilter dcFilter;
    std::unique_ptr<EffectSlider> upperSlider, lowerSlider;
    std::unique_ptr<EffectButtonModulated> dcBlock;
};
