#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMSwitchedCrossfader.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "gam/AD.h"
#include "gam/Delay.h"
#include "gam/Sweep.h"

// One-channel stutter: records while live; frozen, it stops recording and
// loops the last `size` seconds, forwards or backwards, with an optional dip
// to silence around each loop point. Live and loop cross-fade in 0.01 s.
class QMBufferFreeze : public QMTolmarListener
{
public:
    QMBufferFreeze();

    void reset() override;
    // The size smoother and the crossfader stay on the domain they were built on.
    void setDomain(gam::Domain& d) override;

    // Seconds, kept within the 10 s recording and above 0 by the owner.
    virtual void setSize(float seconds);
    virtual float process(float x);

    // A change restarts the loop at its start and cross-fades to the loop or the live input.
    void setFrozen(bool on);
    void setReverse(bool on) { reverse = on; }
    void setSmooth(bool on) { smooth = on; }

    bool isFrozen() const { return frozen; }

    bool frozen = false;
    QMSwitchedCrossfader crossfader;
    gam::Delay<float, gam::ipl::Linear> line;
    gam::Sweep<> loopPhase;
    bool reverse = false;
    bool smooth = true;
    gam::AD<float> fade;
    QMInterpolator size;
    float fadeThreshold;
};
