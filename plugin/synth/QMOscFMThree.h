#pragma once

#include "dsp/utilities/QMInterpolatedCrossfader.h"
#include "synth/QMOscBase.h"

#include "gam/Sine.h"

// Four-operator FM in two carrier-modulator pairs, crossfaded by BLEND; X FM lets pair A's carrier also
// modulate pair B's carrier. The SUB ratio puts modulator A at f x ratio and modulator B at f / ratio.
// In stereo a second carrier per pair takes the inverted modulation.
class QMOscFMThree : public QMOscBase
{
public:
    QMOscFMThree();

    float tick() override;
    StereoFrame tickStereo() override;
    void setPhase(float phase) override;
    void clear() override;
    void updatePitch() override;
    void updatePitchStereo() override { updatePitch(); }
    void setDomain(gam::Domain& d) override;

    gam::Sine<> carrierA{440.0f, 0.0f};
    gam::Sine<> carrierB{440.0f, 0.0f};
    gam::Sine<> modulatorA{440.0f, 0.0f};
    gam::Sine<> modulatorB{440.0f, 0.0f};
    gam::Sine<> stereoCarrierA{440.0f, 0.0f};
    gam::Sine<> stereoCarrierB{440.0f, 0.0f};
    QMInterpolatedCrossfader pairFade{0.01f, 0.0f};
};
