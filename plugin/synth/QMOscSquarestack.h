#pragma once

#include "dsp/utilities/QMInterpolatedCrossfader.h"
#include "synth/PulsePair.h"
#include "synth/QMOscBase.h"

// Two band-limited pulses with their own frequencies and widths, crossfaded by BLEND. In stereo a second
// pair plays the right channel with the two widths swapped.
class QMOscSquarestack : public QMOscBase
{
public:
    QMOscSquarestack();

    float tick() override;
    StereoFrame tickStereo() override;
    void setPhase(float phase) override;
    void clear() override;
    void updatePitch() override;
    void updatePitchStereo() override;
    void setDomain(gam::Domain& d) override;

    PulsePair pulse1;
    PulsePair pulse2;
    PulsePair stereoPulse1;
    PulsePair stereoPulse2;
    QMInterpolatedCrossfader pairFade{0.01f, 0.0f};
};
