#pragma once

#include "dsp/delays/QMFeedbackEffect.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/StereoFrame.h"

#include "gam/Accum.h"
#include "gam/Delay.h"
#include "gam/RingClear.h"

// Two short delays swept by triangle LFOs, with feedback. The owner writes
// both LFO rates, the delay smoother's target (seconds) and the depth
// smoother's target (seconds of sweep). Returns the wet signal.
class QMFlanger : public QMFeedbackEffect
{
public:
    QMFlanger();

    // The delay and depth smoothers jump.
    void reset() override;
    // Empties both lines (the stale part a stretch per sample, after the part
    // a read can reach) and restarts the LFOs, the right one at the stereo phase.
    void clear() override;
    // The feedback smoothers keep their own domain.
    void setDomain(gam::Domain& d) override;

    StereoFrame processStereo(StereoFrame in);
    float processMono(float x);
    // processStereo over n frames in place, bit for bit.
    void processStereoSpan(float* left, float* right, int n);
    // Steps the depth and both triangles.
    void updateLfos();
    // Moves the right LFO by the change, in cycles.
    void setStereoPhase(float cycles);

    gam::Delay<float> leftDelay{1.0, 0.01};
    gam::Delay<float> rightDelay{1.0, 0.01};
    gam::Accum<> leftOscillator{0.5f, 0.0};
    gam::Accum<> rightOscillator{0.5f, 0.0};
    float leftSweep = 0.0f;
    float rightSweep = 0.0f;
    QMInterpolator delayTime{0.1f, 0.0f};
    float stereoPhase = 0.0f;
    QMInterpolator depth{0.05f, 0.001f};

private:
    float line(gam::Delay<float>& delay, gam::RingClear& pending, double seconds, float x);

    gam::RingClear leftClear, rightClear;
};
