#pragma once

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
// under the knee plus its span: the state pair is scaled down with the mode's amplitude, as a filter's
// saturating feedback would damp it, without clipping the wave.
class QMClippedBiquad : public gam::Biquad<float, double>
{
public:
    using gam::Biquad<float, double>::Biquad;

    // Coefficients follow the new rate; every state is zeroed.
    void onDomainChange(double ratio) override;

    float processMono(float x);
    StereoFrame processStereo(StereoFrame in);

    void zeroStereo() { w1L = w2L = w1R = w2R = 0.0f; }
    // Where the resonance bends, for the coefficients as they are now: call after they change.
    void updateLimit();

    float w1L = 0.0f, w2L = 0.0f;
    float w1R = 0.0f, w2R = 0.0f;
    QMInterpolator gainSmoother{0.01f, 1.0f};

private:
    float tick(float x, float& s1, float& s2, double g) const;
    // False while states no larger than `peak` cannot ring past the knee.
    bool pastGate(float peak) const { return peak > stateGate; }
    // Scales the state pair down where the mode it rings in passes the knee.
    [[gnu::noinline]] void limitRing(float& s1, float& s2) const;
    // The factor that carries a state from the recursion last run with `last` to gain g and the current
    // coefficients; `last` becomes the new one.
    double followGain(double g, double& last) const;

    // (1 + g a1 + g a2) / g of the gain and coefficients the mono and the stereo state last ran with
    // (0: none yet).
    double monoDcInverse = 0.0, stereoDcInverse = 0.0;
    // The square of the output amplitude per unit of the form s1^2 + a1 s1 s2 + a2 s2^2, which a free ring
    // of the poles keeps (0: real poles, no ring).
    double modeScale = 0.0;
    // While neither state passes this in magnitude the mode is under the knee.
    float stateGate = 3.0e38f;
};
