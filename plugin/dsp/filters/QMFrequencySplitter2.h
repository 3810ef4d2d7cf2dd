#pragma once

#include "dsp/filters/CrossoverSections.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

// Two-band crossover whose bands sum to an all-pass of the input. The
// crossover glides and the coefficients follow it every sample.
class QMFrequencySplitter2 : public QMTolmarListener
{
public:
    // Modes 1 (24 dB/octave) and 2 (48); every other mode runs 72 dB/octave.
    QMFrequencySplitter2(float crossoverHz, int mode);

    // Smoothers jump; the section states keep their tails.
    void reset() override;
    // Zeroes the sections' states (clear keeps them).
    void clearSections();
    void setDomain(gam::Domain& d) override;

    void setCrossoverFrequency(float hz) { crossoverSmoother.setTarget(hz); }

    // x is replaced by low + high, which is also returned.
    float processMono(float& x, float& low, float& high);
    StereoFrame processStereo(StereoFrame& frame, StereoFrame& low, StereoFrame& high);

    QMInterpolator crossoverSmoother;
    QMInterpolator lowGain{100.0f / 44100.0f, 1.0f};
    QMInterpolator highGain{100.0f / 44100.0f, 1.0f};
    int mode = 1;

private:
    void updateDesign();

    crossover::KeptDesign kept;
    crossover::Chain lowChain, highChain;
};
