#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

// Sample-rate reducer: a phase advances by the smoothed increment (reduced
// rate / sample rate) and the input is held each time it passes 1.
class QMSamplingRate : public QMTolmarListener
{
public:
    QMSamplingRate() = default;

    void reset() override;
    // Back to a fresh one: full rate, phase and held sample at 0.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    // One phase step; true when a new sample is due.
    bool advance();
    StereoFrame processStereo(StereoFrame in);
    // Uses the first value of the held frame.
    float processMono(float in);

    float phase = 0.0f;
    QMInterpolator rateSmoother{0.01f, 1.0f};
    StereoFrame held;
};
