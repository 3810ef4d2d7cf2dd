#pragma once

#include "dsp/utilities/QMSwitchedCrossfader.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

#include "gam/BlockDC.h"

// Removes DC with a 35 Hz one-pole high-pass per channel. The owner turns it
// on and off click-free with bypass.switchTo (1 on, 0 off); it starts on.
class QMDCFilter : public QMTolmarListener
{
public:
    QMDCFilter();

    void reset() override;
    void clear() override;
    void setDomain(gam::Domain& d) override;

    virtual StereoFrame processStereo(StereoFrame in);
    // Runs the left blocker only.
    virtual float processMono(float in);

    gam::BlockDC<float> blockerLeft{35.0};
    gam::BlockDC<float> blockerRight{35.0};
    StereoFrame lastFiltered;
    QMSwitchedCrossfader bypass{0.01f};

protected:
    StereoFrame filterStereo(StereoFrame in);
    float filterMono(float in);
};
