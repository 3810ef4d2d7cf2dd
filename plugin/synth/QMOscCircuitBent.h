#pragma once

#include "dsp/utilities/QMInterpolatedCrossfader.h"
#include "dsp/shapers/QMMultimodeBitcrusher.h"
#include "dsp/shapers/QMSamplingRate.h"
#include "synth/QMOscBase.h"
#include "synth/VeskShaper.h"

#include "gam/Sine.h"

// Three tangled sines: the main and SUB sines, Vesk shaped, the main one bit-XOR crushed and blended
// towards a bitwise merge with the SUB one, held between the ticks of a sample clock that a third sine
// drives. The sines run on every sample, so the clock lowers the sample rate, never the pitch. In stereo
// the right channel merges the pair the other way round.
class QMOscCircuitBent : public QMOscBase
{
public:
    QMOscCircuitBent();

    float tick() override;
    StereoFrame tickStereo() override;
    void setPhase(float phase) override;
    void clear() override;
    void updatePitch() override;
    void updatePitchStereo() override { updatePitch(); }
    // The sample clock and the crusher's switch stay on the domain they were built on.
    void setDomain(gam::Domain& d) override;
    void resetState() override;

    gam::Sine<> mainSine{440.0f, 0.0f};
    gam::Sine<> subSine{440.0f, 0.0f};
    gam::Sine<> rateSine{440.0f, 0.0f};
    float heldMono = 0.0f;
    StereoFrame heldStereo;
    QMSamplingRate sampleClock;
    QMMultimodeBitcrusher crusher;
    VeskShaper shaper;
    QMInterpolatedCrossfader blendFade{0.01f, 0.0f};

private:
    // Sets the clock's rate from the rate sine and steps it; true when the held output is due for a change.
    bool clockTicks();
    // The crushed main sine (k) and the SUB sine (s), both shaped, from the sines' current samples.
    void nextPair(float mainSample, float subSample, float& k, float& s);
};
