#include "dsp/filters/GlidingBandPass.h"

#include "dsp/filters/FilterMath.h"

#include <algorithm>
#include <cmath>

GlidingBandPass::GlidingBandPass()
{
    glide();
}

void GlidingBandPass::onDomainChange(double)
{
    coefficientsFor = -1.0f;
    clear();
}

void GlidingBandPass::reset()
{
    cutoffSmoother.reset();
}

void GlidingBandPass::clear()
{
    left = {};
    right = {};
}

void GlidingBandPass::setDomain(gam::Domain& d)
{
    QMTolmarListener::setDomain(d);
    cutoffSmoother.setDomain(d);
}

void GlidingBandPass::glide()
{
    const float hz = cutoffSmoother.getNextValue();
    if (hz == coefficientsFor)
        return;
    coefficientsFor = hz;
    // The centre held inside the band the cookbook biquad allows, where the tangent stays finite.
    const double fn = std::clamp(double(hz) * ups(), 1.0e-7, highestCentre);
    const double g = std::tan(3.141592653589793 * (std::isfinite(fn) ? fn : highestCentre));
    c.a1 = 1.0 / (1.0 + g * (g + damping));
    c.a2 = g * c.a1;
    c.a3 = g * c.a2;
}

double GlidingBandPass::step(double x, State& s) const
{
    const double v3 = x - s.low;
    const double v1 = c.a1 * s.band + c.a2 * v3;
    const double v2 = s.low + c.a2 * s.band + c.a3 * v3;
    s.band = filtermath::flush(2.0 * v1 - s.band);
    s.low = filtermath::flush(2.0 * v2 - s.low);
    return damping * v1;
}

float GlidingBandPass::processMono(float x)
{
    glide();
    return float(step(double(x), left));
}

StereoFrame GlidingBandPass::processStereo(StereoFrame in)
{
    glide();
    return {float(step(double(in.left), left)), float(step(double(in.right), right))};
}
