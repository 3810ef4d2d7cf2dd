#pragma once

#include "dsp/utilities/StereoFrame.h"

// The stereo-in, stereo-out face the reverb cores share. processStereo works
// in place; processFrame and processSample are the by-value forms.
class QMEffectLR
{
public:
    virtual ~QMEffectLR() = default;

    virtual StereoFrame processFrame(float left, float right);
    virtual float processSample(float x);
    // Replaces the input pair by the output pair.
    virtual void processStereo(float& left, float& right) = 0;
    virtual float processMono(float x) = 0;
};
