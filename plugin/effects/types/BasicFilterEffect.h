/*
 * Declares the filter effect as a thin shell around its core: single samples and frames go
 * straight to it, while blocks take a separate path.
 */
#pragma once

#include "dsp/filters/QMInterpolatedFilter.h"
#include "effects/Effect.h"

#include <atomic>
#include <memory>

class EffectSlider;
class QMParameterFilter;
class QMRadioCombo;

// A two-pole low-pass, high-pass or band-pass biquad with a gliding cutoff.
class BasicFilterEffect : public Effect
{
public:
    static constexpr int modeWidth = 50;

    BasicFilterEffect(EffectRow* row, EffectComponent* frame);
    ~BasicFilterEffect() override;

    void updateParameters() override;
    void reset() override;
    void refreshControls() override;
    void clear() override;
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override { return core.processStereo(input); }
    void processStereoFrames(float* left, float* right, int n) override;
    float processMonoSample(float input) override { return core.processMono(input); }

    QMInterpolatedFilter core;
    std::unique_ptr<EffectSlider> cutoff, resonance;
    std::unique_ptr<QMRadioCombo> mode;

private:
    // Plain pointer to the parameter given to the cutoff slider, kept for setFilterMode, which the
    // general parameter type may lack.
    QMParameterFilter* cutoffParameter = nullptr;
    // Raised by updateParameters when the mode changes and cleared by refreshControls.
    std::atomic<bool> modeChanged{false};
};
