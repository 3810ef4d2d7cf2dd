#pragma once

#include "dsp/shapers/QMMultimodeBitcrusher.h"
#include "dsp/shapers/QMSamplingRate.h"
#include "effects/Effect.h"

#include <memory>

class EffectSlider;

// Lowers the resolution of the signal with one of six bit algorithms, then its sampling rate by
// sample-and-hold.
class BitcrushEffect : public Effect
{
public:
    static constexpr int modeWidth = 120;
    static constexpr int modeColumns = 2;
    // The slowest hold: a new sample every 100.
    static constexpr float lowestRate = 0.01f;

    BitcrushEffect(EffectRow* row, EffectComponent* frame);
    ~BitcrushEffect() override;

    void updateParameters() override;
    void reset() override;
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override;
    float processMonoSample(float input) override;

    QMMultimodeBitcrusher crusher;
    QMSamplingRate reducer;
    std::unique_ptr<EffectSlider> bits;
    std::unique_ptr<EffectSlider> sampleRate;
    std::unique_ptr<QMRadioCombo> mode;
};
