#pragma once

#include "dsp/filters/GlidingSvf.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMSwitchedCrossfader.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

// Low- or high-pass with Q 0.707 whose cutoff glides to its target every sample, with a click-free enable
// (enableFader, 1 on): the cookbook response, run as a trapezoidal state-variable filter. Its states are
// the band and low-pass outputs, which stay at the input's level however far and fast the cutoff moves,
// where a direct-form state made under one cutoff can ring many times the input under the next. Mono and
// the left channel share one state.
class GlidingPass : public QMTolmarListener
{
public:
    explicit GlidingPass(bool highPass);

    // Coefficients follow the new rate; the states are zeroed.
    void onDomainChange(double ratio) override;
    // The cutoff jumps to its target and the enable fade finishes.
    void reset() override;
    // Zeroes both channels' states.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    StereoFrame processStereo(StereoFrame in);
    float processMono(float x);

    // Cutoff in Hz.
    QMInterpolator cutoffSmoother{0.05f, 20000.0f};
    QMSwitchedCrossfader enableFader{0.01f};

private:
    // Coefficients for the smoothed cutoff, recomputed only when it moved.
    void glide();
    double step(double x, GlidingSvf::State& s) const;

    bool high;
    GlidingSvf svf;
    float coefficientsFor = -1.0f;
    GlidingSvf::State left, right;

    // Highest cutoff as a share of the rate, as the cookbook biquad allows.
    static constexpr double highestCutoff = 0.4999;
};

// A high-pass at 20 Hz, then a low-pass at 20 kHz; the high-pass glides down from 20 kHz unless reset.
struct GlidingSerialPasses
{
    GlidingSerialPasses();

    void reset();
    void clear();
    void setDomain(gam::Domain& d);
    StereoFrame processStereo(StereoFrame in) { return lowPass.processStereo(highPass.processStereo(in)); }
    float processMono(float x) { return lowPass.processMono(highPass.processMono(x)); }

    GlidingPass lowPass{false};
    GlidingPass highPass{true};
};
