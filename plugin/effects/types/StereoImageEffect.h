#pragma once

#include "dsp/utilities/QMStereoWidener.h"
#include "effects/Effect.h"

#include <memory>

class EffectSlider;

// Eight algorithms that change the stereo width under one WIDTH control, with a mono mixdown preview;
// mono passes unchanged.
class StereoImageEffect : public Effect
{
public:
    static constexpr int modeWidth = 130;
    static constexpr int modeColumns = 2;

    StereoImageEffect(EffectRow* row, EffectComponent* frame);
    ~StereoImageEffect() override;

    void updateParameters() override;
    void reset() override;
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override { return core.processStereo(input); }
    float processMonoSample(float input) override { return input; }

    QMStereoWidener core;
    std::unique_ptr<EffectSlider> width;
    std::unique_ptr<QMRadioCombo> mode;
    std::unique_ptr<EffectButtonModulated> mono;
};
