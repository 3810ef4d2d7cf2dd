#pragma once

#include "dsp/utilities/StereoFrame.h"

// The Vesk waveshaping curve (a + b) v / (a |v| + b): +-1 stays +-1, a positive amount bends the curve
// towards a hard clip, a negative one towards an expander. A plain record; owners start it as a gentle
// soft clip (amount 0.5, slope 1, offset 1) and then set the amount.
struct VeskShaper
{
    float amount = 0.5f;
    float slope = 1.0f;
    float offset = 1.0f;

    // x in -1..1; returns the new offset.
    float setAmount(float x);
    StereoFrame processStereo(float left, float right) const { return {shape(left), shape(right)}; }
    // One sample; values below 1e-5 in magnitude pass unchanged.
    float shape(float v) const;
};
