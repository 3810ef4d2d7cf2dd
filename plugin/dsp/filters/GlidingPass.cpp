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
    svf.setCutoff(hz, ups(), highestCutoff);
}

double GlidingPass::step(double x, GlidingSvf::State& s) const
{
    const auto y = svf.step(x, s);
    return high ? x - GlidingSvf::damping * y.band - y.low : y.low;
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
