#pragma once

#include "dsp/utilities/QMInterpolatedGain.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

// Three-region overdrive between parabolic soft clippers: doubled below the
// threshold, a bend between one and two thresholds, and above that the level
// carried on from the bend's end. The curve is continuous at every threshold.
class QMOverdrive : public QMTolmarListener
{
public:
    QMOverdrive() = default;

    void reset() override;
    void setDomain(gam::Domain& d) override;

    StereoFrame processStereo(StereoFrame in);
    float processMono(float in);

    // The threshold steps once per channel, so twice per stereo frame.
    QMInterpolator threshold{0.3333333f, 0.0f};
    QMInterpolatedGain inputGain{0.01f, 1.0f};
    QMInterpolatedGain outputGain{0.01f, 1.0f};

private:
    float shape(float x);
};
