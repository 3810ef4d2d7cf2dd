#pragma once

#include "dsp/filters/QMEqualizer3.h"
#include "effects/Effect.h"

#include <array>
#include <memory>

class EffectSlider;
class QMParameterEQGain;

// Three bands split at two crossovers, each with its gain; in unity mode the gains are rescaled to a mean
// of 1. It never mixes in the dry signal.
class EQ3Effect : public Effect
{
public:
    EQ3Effect(EffectRow* row, EffectComponent* frame);
    ~EQ3Effect() override;

    // The gains the core gets for the three band gains: in unity mode scaled to a mean of 1, (1, 1, 1)
    // for a zero sum.
    static std::array<float, 3> bandGains(float low, float mid, float high, bool unity);

    void updateParameters() override;
    void reset() override;
    void clearToSilence() override
    {
        Effect::clearToSilence();
        core.splitter.clearSections();
    }
    void refreshControls() override;
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override { return core.processStereo(input); }
    float processMonoSample(float input) override { return core.processMono(input); }

    QMEqualizer3 core;
    std::unique_ptr<EffectSlider> low;
    std::unique_ptr<EffectSlider> lowFrequency;
    std::unique_ptr<EffectSlider> mid;
    std::unique_ptr<EffectSlider> highFrequency;
    std::unique_ptr<EffectSlider> high;
    std::unique_ptr<EffectButtonModulated> unity;

private:
    QMParameterEQGain* lowGain = nullptr;
    QMParameterEQGain* midGain = nullptr;
    QMParameterEQGain* highGain = nullptr;
};
