#pragma once

#include "dsp/filters/FilterMath.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/StereoFrame.h"
#include "gam/Biquad.h"

#include <algorithm>
#include <cmath>

// Biquad whose smoothed gain scales the input and both feedback terms, so a
// gain below 1 pulls the poles inward as well as lowering the level. When the
// gain or the coefficients change, each state is scaled with the recursion's
// DC gain, so a cutoff moving up does not release what a low one stored of
// the input's mean. A resonance ringing past filtermath::resonanceKnee (in units of the output) is held
// under the knee plus its span: what the state pair holds beyond the steady state of the input's slow part
// (two octaves under the cutoff) is scaled down with the mode's amplitude, as a filter's saturating
// feedback would damp it, without clipping the wave. A loud bass, which the zeros of a high- or band-pass
// cancel, is left whole.
class QMClippedBiquad : public gam::Biquad<float, double>
{
public:
    using gam::Biquad<float, double>::Biquad;

    // Coefficients follow the new rate; every state is zeroed.
    void onDomainChange(double ratio) override;

    float processMono(float x);
    StereoFrame processStereo(StereoFrame in);

    void zero()
    {
        gam::Biquad<float, double>::zero();
        slowMono = 0.0;
    }
    void zeroStereo()
    {
        w1L = w2L = w1R = w2R = 0.0f;
        slowL = slowR = 0.0;
    }
    // Where the resonance bends, for the coefficients as they are now: call after they change.
    void updateLimit();

    float w1L = 0.0f, w2L = 0.0f;
    float w1R = 0.0f, w2R = 0.0f;
    QMInterpolator gainSmoother{0.01f, 1.0f};

private:
    float tick(float x, float& s1, float& s2, double g) const;
    // Follows the input's slow part; returns the state it would keep held (in units of the state).
    double steadyState(float x, double& slow, double perInput) const
    {
        slow = filtermath::flush(slow + slowCoefficient * (double(x) - slow));
        return slow * perInput;
    }
    // False while states no further than `peak` from their steady state cannot ring past the knee.
    bool pastGate(float peak) const { return peak > stateGate; }
    // Scales the state pair's departure from `steady` down where the mode it rings in passes the knee.
    [[gnu::noinline]] void limitRing(float& s1, float& s2, double steady) const;
    // The factor that carries a state from the recursion last run with `last` to gain g and the current
    // coefficients; `last` becomes the new one.
    double followGain(double g, double& last, double& steady) const;

    // (1 + g a1 + g a2) / g of the gain and coefficients the mono and the stereo state last ran with
    // (0: none yet), and its inverse (0 while it is not positive): the state per unit of a DC input.
    double monoDcInverse = 0.0, stereoDcInverse = 0.0;
    double monoSteady = 0.0, stereoSteady = 0.0;
    // The input's slow part, per channel, and the one-pole coefficient that follows it.
    double slowMono = 0.0, slowL = 0.0, slowR = 0.0;
    double slowCoefficient = 1.0;
    // The square of the output amplitude per unit of the form s1^2 + a1 s1 s2 + a2 s2^2, which a free ring
    // of the poles keeps (0: real poles, no ring).
    double modeScale = 0.0;
    // While neither state passes this in magnitude the mode is under the knee.
    float stateGate = 3.0e38f;
};
