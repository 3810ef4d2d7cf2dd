#pragma once

#include "dsp/utilities/QMPanner.h"
#include "synth/QMOscBase.h"
#include "synth/VeskShaper.h"

#include "gam/Sine.h"

// Three sines ring-modulated together, by plain multiplication or through a diode ring model, then Vesk
// shaped. In stereo the third sine pans the second one between the channels before the rings.
class QMOscTripleRing : public QMOscBase
{
public:
    QMOscTripleRing();

    float tick() override;
    StereoFrame tickStereo() override;
    void setPhase(float phase) override;
    void updatePitch() override;
    void updatePitchStereo() override { updatePitch(); }
    void setDomain(gam::Domain& d) override;
    void resetState() override;

    gam::Sine<> sine1{440.0f, 0.0f};
    gam::Sine<> sine2{440.0f, 0.0f};
    gam::Sine<> sine3{440.0f, 0.0f};
    VeskShaper shaper;
    QMPanner ringPanner;

private:
    // Digital product crossfaded towards the diode rings by ANALOG squared.
    float ring(float a, float b, float c) const;
};
