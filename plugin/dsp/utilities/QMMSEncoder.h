#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMSwitchedCrossfader.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

// Mid/side width stage: width 0.5 leaves the frame as it is, 0 folds it to
// mono, 1 doubles the side signal. bypass crossfades from the width-processed
// frame (0) to the plain (mid, side) pair (1).
class QMMSEncoder : public QMTolmarListener
{
public:
    QMMSEncoder() = default;

    void reset() override;
    void setDomain(gam::Domain& d) override;

    virtual StereoFrame processStereo(StereoFrame in);

    QMSwitchedCrossfader bypass{0.01f};
    QMInterpolator width{0.01f, 0.5f};
    StereoFrame lastOutput;
    float mid = 0.0f;
    float side = 0.0f;

protected:
    // Updates mid, side and lastOutput; returns the width-processed frame.
    StereoFrame applyWidth(StereoFrame in);
};
