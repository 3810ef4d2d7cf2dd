#pragma once

#include "dsp/filters/QMDCFilterUnswitched.h"
#include "dsp/delays/QMFeedbackEffect.h"
#include "dsp/filters/QMInterpolatedFilter.h"
#include "dsp/utilities/QMInterpolator.h"
#include "gam/Delay.h"

// A comb tuned by frequency: the lines delay by one period, and the fed-back
// signal runs through a low-pass and a DC blocker. The owner keeps the
// frequency at or above 0.05 Hz, so the period fits the 20 s lines.
class QMCombFilter : public QMFeedbackEffect
{
public:
    QMCombFilter();

    void reset() override;
    void clear() override;
    void setDomain(gam::Domain& d) override;

    StereoFrame processStereo(StereoFrame in);
    float processMono(float x);

    QMDCFilterUnswitched dcFilter;
    QMInterpolator frequency;
    gam::Delay<float, gam::ipl::Linear> leftLine;
    gam::Delay<float, gam::ipl::Linear> rightLine;
    QMInterpolatedFilter loopFilter;
};
