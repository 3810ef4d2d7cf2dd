#pragma once

#include "dsp/utilities/QMInterpolatedCrossfader.h"
#include "synth/QMOscBase.h"
#include "synth/VeskShaper.h"

#include "gam/DSF.h"
#include "gam/Saw.h"

// A discrete-summation series of eight partials (frequency and amplitude ratios from the controls),
// crossfaded with a band-limited saw at the SUB frequency and Vesk shaped. In stereo the right channel plays
// the plain harmonic series of the SUB frequency against a saw at the main frequency.
class QMOscHarmonic : public QMOscBase
{
public:
    QMOscHarmonic();

    float tick() override;
    StereoFrame tickStereo() override;
    void setPhase(float phase) override;
    void clear() override;
    void updatePitch() override;
    void updatePitchStereo() override;
    void setDomain(gam::Domain& d) override;

    static constexpr float sawIntegration = 0.999f;

    gam::DSF<> series{440.0f, 1.0f, 0.5f, 8.0f};
    gam::DSF<> stereoSeries{440.0f, 1.0f, 0.5f, 8.0f};
    gam::Saw<> harmonicSaw{440.0f, 0.0f};
    gam::Saw<> stereoSaw{440.0f, 0.0f};
    VeskShaper shaper;
    float harmonicCount = 8.0f;
    QMInterpolatedCrossfader blendFade{0.01f, 0.0f};
};
