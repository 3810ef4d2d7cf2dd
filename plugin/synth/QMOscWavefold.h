#pragma once

#include "dsp/utilities/QMInterpolatedCrossfader.h"
#include "dsp/utilities/QMInterpolator.h"
#include "synth/QMOscBase.h"

#include "gam/Sine.h"

// Two sines blended and folded through a sine: sin(fold x (mix + bias)). In stereo the right channel blends
// the other way round and takes the bias with the opposite sign.
class QMOscWavefold : public QMOscBase
{
public:
    QMOscWavefold();

    float tick() override;
    StereoFrame tickStereo() override;
    void setPhase(float phase) override;
    void clear() override;
    void updatePitch() override;
    void updatePitchStereo() override { updatePitch(); }
    // The fold and bias smoothers stay on the domain they were built on.
    void setDomain(gam::Domain& d) override;

    gam::Sine<> sine1{440.0f, 0.0f};
    gam::Sine<> sine2{440.0f, 0.0f};
    QMInterpolator biasSmoother{0.01f, 0.0f};
    QMInterpolator foldSmoother{0.01f, 0.0f};
    QMInterpolatedCrossfader blendFade{0.01f, 0.0f};
};
