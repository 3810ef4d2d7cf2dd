#pragma once

#include "dsp/filters/FilterMath.h"
#include "dsp/utilities/StereoFrame.h"
#include "gam/Biquad.h"

#include <cmath>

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

    // The stereo recursion's coefficients in single precision.
    struct StereoCoefficients
    {
        float b0, b1, b2, a1, a2;
    };
    // For a run of frames under unchanged coefficients: does what processStereo does before its
    // recursion and, when that recursion is the single-precision one, gives its coefficients and
    // returns true; stepStereo is then processStereo, frame by frame, until the coefficients change.
    bool prepareStereoRun(StereoCoefficients& c);
    StereoFrame stepStereo(const StereoCoefficients& c, StereoFrame in)
    {
        StereoFrame out;
        const float wl = filtermath::flush(in.left - c.a1 * w1L - c.a2 * w2L);
        out.left = c.b0 * wl + c.b1 * w1L + c.b2 * w2L;
        w2L = w1L;
        w1L = wl;
        const float wr = filtermath::flush(in.right - c.a1 * w1R - c.a2 * w2R);
        out.right = c.b0 * wr + c.b1 * w1R + c.b2 * w2R;
        w2R = w1R;
        w1R = wr;
        if (runaway(w1L) || runaway(w1R))
        {
            zeroStereo();
            return {};
        }
        return out;
    }

    void zero();
    void zeroStereo();

    float w1L = 0.0f, w2L = 0.0f;
    float w1R = 0.0f, w2R = 0.0f;

    // A state this large means the recursion has run away; it restarts from silence instead of reaching
    // infinity and NaN. Nothing in range gets there: this is the last line, not the filter's arithmetic.
    static constexpr float runawayState = 1.0e18f;
    static bool runaway(float w) noexcept { return !(std::abs(w) < runawayState); }

private:
    // A channel's state while the cutoff is below the single-precision floor. It starts from the
    // single-precision pair and keeps that pair rounded alongside, so leaving the floor hands it back.
    struct PreciseState
    {
        double w1 = 0.0, w2 = 0.0;
        bool live = false;
    };

    bool belowSinglePrecisionFloor() const;
    // Rescales the stereo state when the coefficients changed since its last frame.
    void followStereoCoefficients();
    float stepPrecise(float x, PreciseState& s, float& s1, float& s2) const;
    // Rescales a state made under other coefficients; see follow in the source.
    static void rescale(double r, PreciseState& s, float& s1, float& s2);

    PreciseState preciseMono, preciseLeft, preciseRight;
    // 1 + a1 + a2 of the coefficients the mono and the stereo state last ran with (0: none yet).
    double monoDcInverse = 0.0, stereoDcInverse = 0.0;
};
