/*
 * Glides the cutoff once per sample, filters each channel on its own state and crossfades the
 * input with the result by enableFader. GlidingSerialPasses chains two such passes. Coefficients
 * are shared by both channels, while mono runs on the left state.
 */
#include "dsp/filters/GlidingPass.h"

// The highest cutoff is just under half the rate, as the cookbook biquad allows.
GlidingPass::GlidingPass(bool highPass) : GlidingSvfFilter(0.4999), high(highPass)
{
    enableFader.switchTo(1.0f);
}

void GlidingPass::reset()
{
    GlidingSvfFilter::reset();
    enableFader.reset();
}

void GlidingPass::setDomain(gam::Domain& d)
{
    GlidingSvfFilter::setDomain(d);
    enableFader.setDomain(d);
}

double GlidingPass::step(double x, GlidingSvf::State& s) const
{
    const auto y = svf.step(x, s);
    // The high-pass is what remains of x without band and low. For a settled constant input of 1,
    // band is 0 and low 1, so it gives 0.
    return high ? x - GlidingSvf::damping * y.band - y.low : y.low;
}

float GlidingPass::processMono(float x)
{
    glide();
    return enableFader.mix(x, float(step(double(x), left)));
}

StereoFrame GlidingPass::processStereo(StereoFrame in)
{
    // Once per frame, before either channel: a second call would advance the smoother twice.
    glide();
    const StereoFrame out{float(step(double(in.left), left)), float(step(double(in.right), right))};
    return enableFader.mixStereo(in, out);
}

GlidingSerialPasses::GlidingSerialPasses()
{
    lowPass.cutoffSmoother.setValue(20000.0f);
    highPass.cutoffSmoother.setValue(20.0f);
}

void GlidingSerialPasses::reset()
{
    lowPass.reset();
    highPass.reset();
}

void GlidingSerialPasses::clear()
{
    lowPass.clear();
    highPass.clear();
}

void GlidingSerialPasses::setDomain(gam::Domain& d)
{
    lowPass.setDomain(d);
    highPass.setDomain(d);
}
