/*
 * Runs the input through a high-pass and then a low-pass, each with its own cutoff smoother,
 * enable fade and biquad state.
 */
#include "dsp/filters/QMInterpolatedSerialFilters.h"

QMInterpolatedSerialFilters::QMInterpolatedSerialFilters()
{
    lowPass.cutoffSmoother.setValue(20000.0f);
    highPass.cutoffSmoother.setValue(20.0f);
}

void QMInterpolatedSerialFilters::reset()
{
    lowPass.reset();
    highPass.reset();
}

void QMInterpolatedSerialFilters::clear()
{
    lowPass.clear();
    highPass.clear();
}

void QMInterpolatedSerialFilters::setDomain(gam::Domain& d)
{
    lowPass.setDomain(d);
    highPass.setDomain(d);
}

StereoFrame QMInterpolatedSerialFilters::processStereo(StereoFrame in)
{
    // The qualified names call the QMInterpolatedFilter versions without virtual dispatch; the
    // inner call, the high-pass, runs first.
    return lowPass.QMInterpolatedFilter::processStereo(highPass.QMInterpolatedFilter::processStereo(in));
}

float QMInterpolatedSerialFilters::processMono(float x)
{
    return lowPass.QMInterpolatedFilter::processMono(highPass.QMInterpolatedFilter::processMono(x));
}
