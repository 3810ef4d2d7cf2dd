/*
 * Ties a comb-filter core to its panel: stereo frames and mono samples go straight to the core,
 * while the sliders reach it through updateParameters.
 */
#pragma once

#include "dsp/filters/QMCombFilter.h"
#include "effects/Effect.h"

#include <memory>

class EffectSlider;
class QMQuantizedFreqParam;
class QMRadioCombo;

// A feedback comb tuned by frequency: free in a low or high range, a tempo division, or a note pitch.
class CombFilterEffect : public Effect
{
public:
    static constexpr int rangeWidth = 60;
    // In Hz: both the shift added in the free ranges and the floor for all four.
    static constexpr float lowestFrequency = 0.05f;
    static constexpr float slewSeconds = 0.6f;
    // Keeps the glide time above zero when SLEW is at 0.
    static constexpr float shortestSlew = 0.01f;

    CombFilterEffect(EffectRow* row, EffectComponent* frame);
    ~CombFilterEffect() override;

    void updateParameters() override;
    void reset() override;
    void refreshControls() override;
    void clear() override { core.clear(); }
    void clearToSilence() override
    {
        Effect::clearToSilence();
        core.clearFeedback();
    }
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override { return core.processStereo(input); }
    float processMonoSample(float input) override { return core.processMono(input); }

    QMCombFilter core;
    std::unique_ptr<EffectSlider> frequency;
    std::unique_ptr<QMRadioCombo> range;
    std::unique_ptr<EffectSlider> feedback, slew, cutoff;

private:
    // The same object the FREQ slider is given, kept by its concrete type so that an update can
    // switch its quantised and audio-rate modes.
    QMQuantizedFreqParam* frequencyParameter = nullptr;
};
