#pragma once

#include "synth/QMOscBase.h"

#include "gam/Sine.h"

// Two-operator FM: the modulator moves the carrier's frequency (reflected at zero), and each operator
// phase-modulates itself by its previous output. In stereo a second carrier takes the inverted modulation.
class QMOscFM : public QMOscBase
{
public:
    QMOscFM();

    float tick() override;
    StereoFrame tickStereo() override;
    void setPhase(float phase) override;
    void updatePitch() override;
    void updatePitchStereo() override { updatePitch(); }
    void setDomain(gam::Domain& d) override;

    gam::Sine<> carrier{440.0f, 0.0f};
    gam::Sine<> modulator{440.0f, 0.0f};
    gam::Sine<> stereoCarrier{440.0f, 0.0f};
    float modulatorFeedback = 0.0f;
    float carrierFeedback = 0.0f;
    float stereoCarrierFeedback = 0.0f;

private:
    float tickModulator();
    float tickCarrier(gam::Sine<>& op, float& feedback);
};
