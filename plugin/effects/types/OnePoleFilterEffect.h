/*
 * Declares the one-pole effect, whose audio calls go straight to the core while its controls reach
 * the core through updateParameters.
 */
#pragma once

#include "dsp/filters/QMInterpolatedFilter1P.h"
#include "effects/Effect.h"

#include <atomic>
#include <memory>

class EffectSlider;
class QMParameterFilter;
class QMRadioCombo;

// A gentle one-pole low-pass, or its high-pass complement, with a gliding cutoff.
class OnePoleFilterEffect : public Effect
{
public:
    static constexpr int modeWidth = 50;

    OnePoleFilterEffect(EffectRow* row, EffectComponent* frame);
    ~OnePoleFilterEffect() override;

    void updateParameters() override;
    void reset() override;
    void refreshControls() override;
    void clear() override { core.clear(); }
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override { return core.processStereo(input); }
    float processMonoSample(float input) override { return core.processMono(input); }

    QMInterpolatedFilter1P core;
    std::unique_ptr<EffectSlider> cutoff;
    std::unique_ptr<QMRadioCombo> mode;

private:
    // The same object the cutoff slider was made with, kept under its own type because
    // setFilterMode is called on it.
    QMParameterFilter* cutoffParameter = nullptr;
    // Raised by updateParameters when setFilterMode returns true, and cleared by refreshControls.
    std::atomic<bool> modeChanged{false};
};
