#pragma once

#include "dsp/reverbs/QMEffectLR.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMSmootherRest.h"
#include "dsp/delays/QMLinearDelay.h"
#include "dsp/modeffects/QMModulatingDelay.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

#include "gam/OnePole.h"

// Plate reverb: a band-limited, diffused input feeding a figure-eight tank of
// two halves, each a modulated all-pass, a delay, a damping low-pass, an
// all-pass and a second delay that feeds the other half. Delay lengths are the
// plate's sample counts at 44.1 kHz applied as seconds; every coefficient glides
// over 0.01 s, and all of them start at 0.
class QMDattorroReverb : public QMEffectLR, public QMTolmarListener
{
public:
    QMDattorroReverb();

    // Every line's delay smoother and every coefficient smoother jumps.
    void reset() override;
    // Empties the plate. Only the part of each line that a read can reach is
    // zeroed (the rest is never read before it is overwritten), so the cost is
    // the plate's length in samples, not the lines' 3 s capacity.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    void processStereo(float& left, float& right) override;
    // processStereo over n frames in place, bit for bit.
    void processStereoSpan(float* left, float* right, int n);
    // The average of the two outputs of a stereo frame (x, x).
    float processMono(float x) override;

    // x = 1 leaves the input unfiltered.
    void setInputBandwidth(float x);
    void setDamping(float x);
    void setDecay(float x);
    void setDiffusion(float input1, float input2, float decay1, float decay2);
    // Rate in Hz (the right half runs 1.01 times faster), depth in samples.
    void setModulation(float rateHz, float depthSamples);

    StereoFrame tick(StereoFrame in, float outputGain);

    gam::OnePole<float, float> bandwidthFilter{1000.0f};
    gam::OnePole<float, float> leftDampingFilter{1000.0f};
    gam::OnePole<float, float> rightDampingFilter{1000.0f};

    QMLinearDelay leftTankDelay1;
    QMLinearDelay leftTankDelay2;
    QMLinearDelay rightTankDelay1;
    QMLinearDelay rightTankDelay2;
    QMLinearDelay inputDiffuser1;
    QMLinearDelay inputDiffuser2;
    QMLinearDelay inputDiffuser3;
    QMLinearDelay inputDiffuser4;
    QMLinearDelay leftTankAllPass;
    QMLinearDelay rightTankAllPass;
    QMModulatingDelay leftModulatedAllPass;
    QMModulatingDelay rightModulatedAllPass;

    QMInterpolator inputDiffusion1{0.01f, 0.0f};
    QMInterpolator inputDiffusion2{0.01f, 0.0f};
    QMInterpolator decayDiffusion1{0.01f, 0.0f};
    QMInterpolator decayDiffusion2{0.01f, 0.0f};
    QMInterpolator bandwidth{0.01f, 0.0f};
    QMInterpolator decay{0.01f, 0.0f};
    QMInterpolator leftDamping{0.01f, 0.0f};
    QMInterpolator rightDamping{0.01f, 0.0f};
    QMInterpolator modulationRate{0.01f, 0.0f};
    QMInterpolator modulationDepth{0.01f, 0.0f};

    static constexpr int outputTaps = 14;
    // The longest resting run whose taps are read after it.
    static constexpr int tapRunLimit = 256;

protected:
    // The ten coefficient smoothers above.
    QMSmootherRest smootherRest;

private:
    // Whether the coming frames may run as runResting: the coefficient smoothers rest and no line's delay
    // moves, so every coefficient and every fixed read position holds until a setter is called.
    bool atRest();
    void runResting(float* left, float* right, int n);
    void refreshTapPoints();

    QMLinearDelay::ReadPoint tapPoints[outputTaps];
    double tapRate = 0.0;
    int tapLineSize = 0;
};
