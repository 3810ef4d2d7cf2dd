#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

#include "gam/CSine.h"
#include "gam/Comb.h"
#include "gam/IplCubic.h"

// Two cubic-interpolated combs whose delays are swept around 2.1 ms by a
// quadrature sine: the left by its real part, the right by its imaginary part.
// The owner writes the oscillator's rate and rotation, both comb feedbacks and
// the depth: the depth smoother's target, one step of it, then the
// oscillator's amplitude (smoothed depth x depthScale seconds).
class QMChorus : public QMTolmarListener
{
public:
    using Comb = gam::Comb<float, gam::ipl::Cubic>;

    QMChorus();

    // The depth smoother jumps.
    void reset() override;
    void clear() override;
    void setDomain(gam::Domain& d) override;

    StereoFrame processStereo(StereoFrame in);
    // Both combs on the same input, averaged.
    float processMono(float x);

    // Sets both delays from the phasor, then rotates it.
    void updateLfo();
    float combTick(Comb& comb, float x);

    Comb leftComb{0.0041, 0.0021, 0.9f, 0.1f};
    Comb rightComb{0.0041, 0.0021, 0.9f, 0.1f};
    gam::CSine<float> oscillator{1.0f, 0.002f};
    float baseDelay = 0.0021f;
    QMInterpolator depth{0.01f, 0.0f};
    StereoFrame lastOutput;
    float depthScale = 0.002f;
};
