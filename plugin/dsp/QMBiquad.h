#pragma once

#include "StereoFrame.h"
#include "gam/Biquad.h"

// Biquad with a separate stereo state beside the mono one. Stereo runs in
// single precision; mono is the library's own single-sample call.
class QMBiquad : public gam::Biquad<float, double>
{
public:
    using gam::Biquad<float, double>::Biquad;

    // Coefficients follow the new rate; every state is zeroed.
    void onDomainChange(double ratio) override;

    StereoFrame processStereo(StereoFrame in);
    float processMono(float x);

    void zeroStereo() { w1L = w2L = w1R = w2R = 0.0f; }

    float w1L = 0.0f, w2L = 0.0f;
    float w1R = 0.0f, w2R = 0.0f;
};
