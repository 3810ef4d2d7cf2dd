#pragma once

#include "dsp/filters/QMBiquad.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMSwitchedCrossfader.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

// Biquad whose cutoff glides to its target every sample, with a click-free
// enable. Owners set the cutoff through cutoffSmoother (Hz), the Q and the
// response type on biquad, and enabling with enableFader.switchTo (1 on).
class QMInterpolatedFilter : public QMTolmarListener
{
public:
    // Types: 0 low-pass, 1 high-pass, 2 band-pass (unity centre), 3 band-pass (centre gain Q).
    explicit QMInterpolatedFilter(int filterType = 0);

    // The cutoff jumps to its target and the enable fade finishes.
    void reset() override;
    // Zeroes the mono state only; the stereo state rings on until the rate changes.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    virtual StereoFrame processStereo(StereoFrame in);
    virtual float processMono(float x);
    // For a run of frames with no setting changed: true when processStereo would be the biquad's
    // single-precision step alone on every frame of it, whose coefficients c then holds
    // (biquad.stepStereo(c, x) is processStereo(x)).
    bool prepareRestingRun(QMBiquad::StereoCoefficients& c);

    QMBiquad biquad;
    QMInterpolator cutoffSmoother{0.05f, 20000.0f};
    QMSwitchedCrossfader enableFader{0.01f};
};
