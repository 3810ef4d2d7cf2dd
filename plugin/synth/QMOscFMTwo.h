#pragma once

#include "synth/QMOscBase.h"

#include "gam/Sine.h"

// Three-operator FM: operators 2 and 3 modulate the carrier's frequency, 3 also modulates 2. The SUB
// ratio puts operator 2 at f x ratio and operator 3 at f / ratio. In stereo a second carrier takes the
// inverted modulation.
class QMOscFMTwo : public QMOscBase
{
public:
    QMOscFMTwo();

    float tick() override;
    StereoFrame tickStereo() override;
    void setPhase(float phase) override;
    void updatePitch() override;
    void updatePitchStereo() override { updatePitch(); }
    void setDomain(gam::Domain& d) override;

    gam::Sine<> operator1{440.0f, 0.0f};
    gam::Sine<> operator2{440.0f, 0.0f};
    gam::Sine<> operator3{440.0f, 0.0f};
    gam::Sine<> stereoOperator1{440.0f, 0.0f};
    float operator2Frequency = 440.0f;

private:
    // Ticks operators 3 and 2; returns the carrier's frequency offsets from operator 2 and operator 3.
    struct Offsets
    {
        float fromOperator2, fromOperator3;
    };
    Offsets modulation();
};
