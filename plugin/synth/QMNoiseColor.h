#pragma once

#include "dsp/filters/GlidingPass.h"
#include "dsp/shapers/QMSamplingRate.h"
#include "synth/NoiseSource.h"
#include "synth/QMOscBase.h"

// Noise: white noise blended towards blocky noise (DIGITAL), held at a reduced rate (S.RATE) and low- or
// high-pass filtered (CUTOFF, unfiltered at the centre). It ignores the frequency; in stereo each channel
// draws from its own source.
class QMNoiseColor : public QMOscBase
{
public:
    QMNoiseColor();

    float tick() override;
    StereoFrame tickStereo() override;
    // Clears the filters; there is no phase.
    void setPhase(float phase) override;
    void clear() override;
    void updatePitch() override;
    void updatePitchStereo() override { updatePitch(); }
    // The sample-rate reducer stays on the domain it was built on.
    void setDomain(gam::Domain& d) override;

    // The filters' switches and cutoffs for CUTOFF (param3).
    void updateFilters();

    NoiseSource noiseLeft;
    NoiseSource noiseRight;
    float heldMono = 0.0f;
    StereoFrame heldStereo;
    QMSamplingRate sampleReducer;
    GlidingSerialPasses noiseFilters;

private:
    float draw(NoiseSource& source) const;
};
