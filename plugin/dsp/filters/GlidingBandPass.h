#pragma once

#include "dsp/filters/GlidingSvf.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

// Band-pass with unity gain at its centre and Q 0.707 whose centre glides to its target every sample:
// the cookbook band-pass response, run as a trapezoidal state-variable filter. Its two states are the
// band and low-pass outputs, which stay at the input's level however the centre moves; a direct-form
// state holds the input's low frequencies times 1 / (1 + a1 + a2), so a glide over an offset-heavy input
// such as crackle left it inconsistent with the new coefficients and rang out tens of thousands of times
// the input. Mono and the left channel share one state.
class GlidingBandPass : public QMTolmarListener
{
public:
    GlidingBandPass();

    // Coefficients follow the new rate; both states are zeroed.
    void onDomainChange(double ratio) override;
    // The centre jumps to its target.
    void reset() override;
    // Zeroes both channels' states.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    StereoFrame processStereo(StereoFrame in);
    float processMono(float x);

    // Centre in Hz.
    QMInterpolator cutoffSmoother{0.05f, 20000.0f};

private:
    // Coefficients for the smoothed centre, recomputed only when it moved.
    void glide();
    double step(double x, GlidingSvf::State& s) const;

    GlidingSvf svf;
    float coefficientsFor = -1.0f;
    GlidingSvf::State left, right;

    // Highest centre as a share of the rate.
    static constexpr double highestCentre = 0.45;
};
