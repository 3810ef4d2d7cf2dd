#pragma once

#include "dsp/utilities/StereoFrame.h"
#include "gam/Biquad.h"

// Biquad with a separate stereo state beside the mono one. Stereo runs in
// single precision; mono is the library's own single-sample call. For cutoffs
// so far below the rate that single precision cannot hold the recursion, both
// run in double precision on a double-precision state instead. When the
// coefficients change, each state is scaled with the recursion's DC gain, so a
// gliding cutoff does not release what a low one stored of the input's mean.
class QMBiquad : public gam::Biquad<float, double>
{
public:
    using gam::Biquad<float, double>::Biquad;

    // Coefficients follow the new rate; every state is zeroed.
    void onDomainChange(double ratio) override;

    StereoFrame processStereo(StereoFrame in);
    float processMono(float x);

    void zero();
    void zeroStereo();

    float w1L = 0.0f, w2L = 0.0f;
    float w1R = 0.0f, w2R = 0.0f;

private:
    // A channel's state while the cutoff is below the single-precision floor. It starts from the
    // single-precision pair and keeps that pair rounded alongside, so leaving the floor hands it back.
    struct PreciseState
    {
        double w1 = 0.0, w2 = 0.0;
        bool live = false;
    };

    bool belowSinglePrecisionFloor() const;
    float stepPrecise(float x, PreciseState& s, float& s1, float& s2) const;
    // Rescales a state made under other coefficients; see follow in the source.
    static void rescale(double r, PreciseState& s, float& s1, float& s2);

    PreciseState preciseMono, preciseLeft, preciseRight;
    // 1 + a1 + a2 of the coefficients the mono and the stereo state last ran with (0: none yet).
    double monoDcInverse = 0.0, stereoDcInverse = 0.0;
};
