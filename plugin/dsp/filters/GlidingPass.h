#pragma once

#include "dsp/filters/GlidingSvf.h"
#include "dsp/utilities/QMSwitchedCrossfader.h"
#include "dsp/utilities/StereoFrame.h"

// Low- or high-pass with Q 0.707 whose cutoff (cutoffSmoother) glides to its target every sample, with a
// click-free enable (enableFader, 1 on): the cookbook response, run as a trapezoidal state-variable filter.
// Its states are the band and low-pass outputs, which stay at the input's level however far and fast the
// cutoff moves, where a direct-form state made under one cutoff can ring many times the input under the
// next.
class GlidingPass : public GlidingSvfFilter
{
public:
    explicit GlidingPass(bool highPass);

    // The cutoff jumps to its target and the enable fade finishes.
    void reset() override;
    void setDomain(gam::Domain& d) override;

    StereoFrame processStereo(StereoFrame in);
    float processMono(float x);

    QMSwitchedCrossfader enableFader{0.01f};

private:
    double step(double x, GlidingSvf::State& s) const;

    bool high;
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
