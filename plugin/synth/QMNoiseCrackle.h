#pragma once

#include "dsp/filters/GlidingBandPass.h"
#include "synth/CrackleState.h"
#include "synth/QMOscBase.h"

// Crackle: the chaotic crackle recurrence crossfaded with its Broken variant, then crossfaded with the sum
// of two band-pass filters at the main and SUB frequencies. In stereo the right channel runs its own pair
// of recurrences.
class QMNoiseCrackle : public QMOscBase
{
public:
    QMNoiseCrackle();

    float tick() override;
    StereoFrame tickStereo() override;
    // Reseeds every recurrence and clears the filters; there is no phase.
    void setPhase(float phase) override;
    void updatePitch() override;
    void updatePitchStereo() override;
    void setDomain(gam::Domain& d) override;

    CrackleState crackle;
    CrackleState stereoCrackle;
    CrackleState broken;
    CrackleState stereoBroken;
    GlidingBandPass bandPass1;
    GlidingBandPass bandPass2;

private:
    // The standard value (doubled) crossfaded towards the Broken one by BROKEN.
    float mixed(CrackleState& standard, CrackleState& brokenState) const;
};
