#pragma once

#include "dsp/filters/QMDCFilterUnswitched.h"
#include "dsp/utilities/QMInterpolatedGain.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/shapers/QMWaveshaperCurve.h"
#include "effects/Effect.h"

#include <memory>

class EffectSlider;
class QMVeskGainParam;

// Folds the biased, amplified signal back on itself with one of three curves, then blocks the DC the
// bias and the asymmetric folds leave.
class WavefoldEffect : public Effect
{
public:
    static constexpr int modeWidth = 50;
    static constexpr float maximumGain = 32.0f;
    // The curves of the three modes start here among the shaper's curves.
    static constexpr int firstCurve = 2;
    static constexpr int numModes = 3;

    WavefoldEffect(EffectRow* row, EffectComponent* frame);
    ~WavefoldEffect() override;

    void updateParameters() override;
    void reset() override;
    void clearToSilence() override;
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override;
    float processMonoSample(float input) override;

    QMDCFilterUnswitched dcBlocker;
    QMInterpolatedGain inputGain{0.01f, 1.0f};
    QMInterpolator biasSmoother{0.01f, 0.0f};
    QMWaveshaperCurve curve;
    std::unique_ptr<QMRadioCombo> mode;
    std::unique_ptr<EffectSlider> gain;
    std::unique_ptr<EffectSlider> bias;
};
