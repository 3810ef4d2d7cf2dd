#pragma once

#include "dsp/filters/MultiStageHervaneAllPass.h"
#include "dsp/filters/QMDCFilterUnswitched.h"
#include "dsp/delays/QMFeedbackEffect.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMSwitchedCrossfader.h"
#include "dsp/utilities/StereoFrame.h"

#include "gam/Accum.h"

// Phaser: per channel a swept chain of first-order all-passes, driven by a
// triangle LFO, with feedback from the last stage but one, a DC blocker
// after the feedback sum and a click-free polarity inversion. The owner writes
// both LFO rates, the depth smoother's target, the centre, both chains' tune
// and stage count, and the invert crossfader's target. Returns the wet signal.
class QMPhaser : public QMFeedbackEffect
{
public:
    explicit QMPhaser(int maximumStages = 24);

    // The depth smoother jumps and the invert fade finishes.
    void reset() override;
    // Zeroes both chains and realigns the LFOs to the phase settings.
    void clear() override;
    // The feedback smoothers keep their own domain.
    void setDomain(gam::Domain& d) override;

    StereoFrame processStereo(StereoFrame in);
    float processMono(float x);
    void updateLfos();

    // Cycles added to the LFO phases; the right LFO keeps its stereo offset.
    void setPhase(float cycles);
    void setStereoPhase(float cycles);

    MultiStageHervaneAllPass leftChain;
    MultiStageHervaneAllPass rightChain;
    gam::Accum<> leftOscillator{0.5f, 0.0};
    gam::Accum<> rightOscillator{0.5f, 0.0};
    float leftSweep = 0.0f;
    float rightSweep = 0.0f;
    QMInterpolator depth{0.01f, 0.0f};
    QMDCFilterUnswitched dcFilter;
    QMSwitchedCrossfader invertFader{0.01f};
    float phase = 0.0f;
    float stereoPhase = 0.0f;
    float centre = 0.0f;
    float effectiveCentre = 0.0f;

private:
    void alignRight();
};
