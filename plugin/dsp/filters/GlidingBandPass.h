#pragma once

#include "dsp/filters/GlidingSvf.h"
#include "dsp/utilities/StereoFrame.h"

// Band-pass with unity gain at its centre and Q 0.707 whose centre (cutoffSmoother) glides to its target
// every sample: the cookbook band-pass response, run as a trapezoidal state-variable filter. Its two states
// are the band and low-pass outputs, which stay at the input's level however the centre moves; a
// direct-form state holds the input's low frequencies times 1 / (1 + a1 + a2), so a glide over an
// offset-heavy input such as crackle left it inconsistent with the new coefficients and rang out tens of
// thousands of times the input.
class GlidingBandPass : public GlidingSvfFilter
{
public:
    // The highest centre is 0.45 of the rate.
    GlidingBandPass() : GlidingSvfFilter(0.45) {}

    StereoFrame processStereo(StereoFrame in)
    {
        glide();
        return {float(step(double(in.left), left)), float(step(double(in.right), right))};
    }
    float processMono(float x)
    {
        glide();
        return float(step(double(x), left));
    }

private:
    double step(double x, GlidingSvf::State& s) const { return GlidingSvf::damping * svf.step(x, s).band; }
};
