#pragma once

#include "synth/DustGenerator.h"
#include "synth/QMOscBase.h"

// Dust: random impulses of random height, crossfaded with the same impulses rung through two band-pass
// resonators at the main and SUB frequencies. In stereo each channel has its own generator.
class QMNoiseDust : public QMOscBase
{
public:
    QMNoiseDust();

    float tick() override { return dustLeft.next(); }
    StereoFrame tickStereo() override;
    // Silences the resonators; there is no phase.
    void setPhase(float phase) override;
    void updatePitch() override;
    void updatePitchStereo() override;
    void setDomain(gam::Domain& d) override;
    // A ring in progress, whose amplitude a rate change keeps.
    bool ringing() const { return dustLeft.ringing() || dustRight.ringing(); }

    DustGenerator dustLeft;
    DustGenerator dustRight;

private:
    void setControls(DustGenerator& g) const;
};
