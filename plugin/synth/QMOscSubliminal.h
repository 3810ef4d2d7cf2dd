#pragma once

#include "synth/QMGamSquare.h"
#include "synth/QMOscBase.h"
#include "synth/VeskShaper.h"

#include "gam/Sine.h"

// A sine through the Vesk curve and split, both driven at audio rate by a modulator that morphs from a
// sine to a band-limited square. In stereo the right channel splits before it shapes.
class QMOscSubliminal : public QMOscBase
{
public:
    QMOscSubliminal();

    float tick() override;
    StereoFrame tickStereo() override;
    void setPhase(float phase) override;
    void clear() override;
    void updatePitch() override;
    void updatePitchStereo() override { updatePitch(); }
    void setDomain(gam::Domain& d) override;

    gam::Sine<> primarySine{440.0f, 0.0f};
    gam::Sine<> modSine{440.0f, 0.0f};
    QMGamSquare modSquare;
    VeskShaper shaper;
    float splitAmount = 0.5f;

private:
    // Ticks the modulator and sets the shaper and split from it.
    void modulate();
};
