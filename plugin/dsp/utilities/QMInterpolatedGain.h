#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/StereoFrame.h"

// A smoothed gain: each call steps the gain once and applies it.
class QMInterpolatedGain : public QMInterpolator
{
public:
    using QMInterpolator::QMInterpolator;

    virtual StereoFrame processStereo(StereoFrame in);
    virtual float processMono(float in);
};
