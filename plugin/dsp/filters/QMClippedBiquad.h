#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/StereoFrame.h"
#include "gam/Biquad.h"

// Biquad whose smoothed gain scales the input and both feedback terms, so a
// gain below 1 pulls the poles inward as well as lowering the level. When the
// gain or the coefficients change, each state is scaled with the recursion's
// DC gain, so a cutoff moving up does not release what a low one stored of
// the input's mean.
class QMClippedBiquad : public gam::Biquad<float, double>
{
public:
    using gam::Biquad<float, double>::Biquad;

    // Coefficients follow the new rate; every state is zeroed.
    void onDomainChange(double ratio) override;

    float processMono(float x);
    StereoFrame processStereo(StereoFrame in);

    void zeroStereo() { w1L = w2L = w1R = w2R = 0.0f; }

    float w1L = 0.0f, w2L = 0.0f;
    float w1R = 0.0f, w2R = 0.0f;
    QMInterpolator gainSmoother{0.01f, 1.0f};

private:
    float tick(float x, float& s1, float& s2, double g) const;
    // The factor that carries a state from the recursion last run with `last` to gain g and the current
    // coefficients; `last` becomes the new one.
    double followGain(double g, double& last) const;

    // (1 + g a1 + g a2) / g of the gain and coefficients the mono and the stereo state last ran with
    // (0: none yet).
    double monoDcInverse = 0.0, stereoDcInverse = 0.0;
};
