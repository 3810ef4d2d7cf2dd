#include "dsp/filters/QMInterpolatedFilter.h"

QMInterpolatedFilter::QMInterpolatedFilter(int filterType)
{
    if (filterType != 0)
        biquad.type(static_cast<gam::FilterType>(filterType));
    enableFader.switchTo(1.0f);
}

void QMInterpolatedFilter::reset()
{
    cutoffSmoother.reset();
    enableFader.reset();
}

void QMInterpolatedFilter::clear()
{
    biquad.zero();
}

void QMInterpolatedFilter::setDomain(gam::Domain& d)
{
    biquad.domain(d);
    cutoffSmoother.setDomain(d);
    enableFader.setDomain(d);
}

StereoFrame QMInterpolatedFilter::processStereo(StereoFrame in)
{
    biquad.freq(cutoffSmoother.getNextValue());
    return enableFader.mixStereo(in, biquad.processStereo(in));
}

float QMInterpolatedFilter::processMono(float x)
{
    biquad.freq(cutoffSmoother.getNextValue());
    return enableFader.mix(x, biquad.processMono(x));
}
