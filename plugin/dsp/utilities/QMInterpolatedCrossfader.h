#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

// Crossfader whose position follows a one-pole smoother; owners move it by
// setting position's target. Position 1 selects the a inputs.
class QMInterpolatedCrossfader : public QMTolmarListener
{
public:
    explicit QMInterpolatedCrossfader(float smoothingSeconds = 0.01f, float initialPosition = 0.0f);

    void reset() override;
    // Back at the initial position.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    StereoFrame mixStereo(float aLeft, float bLeft, float aRight, float bRight);

    QMInterpolator position;
    StereoFrame lastOutput;
    float startPosition;
};
