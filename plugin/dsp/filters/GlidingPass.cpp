#include "dsp/filters/GlidingPass.h"

#include "dsp/filters/FilterMath.h"

#include <algorithm>
#include <cmath>

GlidingPass::GlidingPass(bool highPass) : high(highPass)
{
    enableFader.switchTo(1.0f);
    glide();
}

void GlidingPass::onDomainChange(double)
{
    coefficientsFor = -1.0f;
    clear();
}

void GlidingPass::reset()
{
    cutoffSmoother.reset();
    enableFader.reset();
}

void GlidingPass::clear()
{
    left = {};
    right = {};
}

void GlidingPass::setDomain(gam::Domain& d)
{
    QMTolmarListener::setDomain(d);
    cutoffSmoother.setDomain(d);
    enableFader.setDomain(d);
}

void GlidingPass::glide()
{
    const float hz = cutoffSmoother.getNextValue();
    if (hz == coefficientsFor)
        return;
    coefficientsFor = hz;
    const double fn = std::clamp(double(hz) * ups(), 1.0e-7, highestCutoff);
    const double g = std::tan(3.141592653589793 * (std::isfinite(fn) ? fn : highestCutoff));
    a1 = 1.0 / (1.0 + g * (g + damping));
    a2 = g * a1;
    a3 = g * a2;
}

double GlidingPass::step(double x, State& s) const
{
    const double v3 = x - s.low;
    const double v1 = a1 * s.band + a2 * v3;
    const double v2 = s.low + a2 * s.band + a3 * v3;
    s.band = filtermath::flush(2.0 * v1 - s.band);
    s.low = filtermath::flush(2.0 * v2 - s.low);
    return high ? x - damping * v1 - v2 : v2;
}

float GlidingPass::processMono(float x)
{
    glide();
    return enableFader.mix(x, float(step(double(x), left)));
}

StereoFrame GlidingPass::processStereo(StereoFrame in)
{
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
