#pragma once

#include "dsp/utilities/QMInterpolatedCrossfader.h"
#include "synth/QMOscBase.h"

#include "gam/LFO.h"
#include "gam/Sine.h"

#include <cstdint>

// VOSIM: two high sines, restarted at every cycle of a falling saw envelope at half the main frequency, are
// blended, enveloped and squared. PARTIAL FM lets the second partial modulate the first one's frequency; in
// stereo the right channel's first partial takes the opposite modulation.
class QMOscVOSIM : public QMOscBase
{
public:
    QMOscVOSIM();

    float tick() override;
    StereoFrame tickStereo() override;
    void setPhase(float phase) override;
    void clear() override;
    void updatePitch() override;
    void updatePitchStereo() override { updatePitch(); }
    void setDomain(gam::Domain& d) override;

    gam::LFO<> envelope{440.0f, 0.0};
    gam::Sine<> partial1{440.0f, 0.0f};
    gam::Sine<> stereoPartial1{440.0f, 0.0f};
    gam::Sine<> partial2{440.0f, 0.0f};
    QMInterpolatedCrossfader blendFade{0.01f, 0.0f};

private:
    // Advances the envelope: its level before the step, and whether this step began a new cycle.
    float stepEnvelope(bool& wrapped);
    // Partial 1's frequency around m, moved by g at the FM depth, within [lowest, 20000] Hz.
    float modulatedFrequency(float m, float g, float lowest) const;
};
