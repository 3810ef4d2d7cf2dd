/*
 * Band-passes mono or stereo input while the centre glides. Each frame calls glide once, before
 * any channel is filtered, so both channels share coefficients but keep separate states.
 */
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
    // No real cutoff equals -1, so the next glide recomputes the coefficients at the new rate even
    // if the centre has not moved.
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
    // A settled centre skips the coefficient update.
    if (hz == coefficientsFor)
        return;
    coefficientsFor = hz;
    svf.setCutoff(hz, ups(), highestCentre);
}

double GlidingBandPass::step(double x, GlidingSvf::State& s) const
{
    return GlidingSvf::damping * svf.step(x, s).band;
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
