#pragma once

#include "QMTolmarListener.h"
#include "StereoFrame.h"

#include "gam/Seg.h"

// Two-input crossfader whose position ramps linearly to each newly switched
// target; position 0 passes the first input, 1 the second. A fresh one ramps
// from 1 to 0: owners that start on call switchTo(1) right away.
class QMSwitchedCrossfader : public QMTolmarListener
{
public:
    explicit QMSwitchedCrossfader(float crossfadeSeconds = 0.01f);

    // Finishes a running ramp.
    void reset() override;
    // Back to a fresh one's ramp from 1 to 0.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    // Ramps from the present position; an unchanged target does nothing.
    void switchTo(float target);
    float mix(float a, float b);
    StereoFrame mixStereo(StereoFrame a, StereoFrame b);

    // The position the next mix will use, without advancing.
    float getPosition() const;
    bool isRamping() const { return !ramp.done(); }

    gam::Seg<float> ramp;
    float lastSwitch = 0.0f;

private:
    float nextPosition();
};
