#include "dsp/shapers/QMOverdrive.h"

#include "dsp/shapers/QMWaveshaperCurve.h"

#include <algorithm>
#include <cmath>

void QMOverdrive::reset()
{
    threshold.reset();
    inputGain.reset();
    outputGain.reset();
}

void QMOverdrive::setDomain(gam::Domain& d)
{
    threshold.setDomain(d);
    inputGain.setDomain(d);
    outputGain.setDomain(d);
}

float QMOverdrive::shape(float x)
{
    const float y = QMWaveshaperCurve::shapeParabolic(x);
    const double t = 0.9999 * double(threshold.getNextValue()) + 0.0001;
    const float a = std::fabs(y);
    if (a < t)
        return QMWaveshaperCurve::shapeParabolic(2.0f * y);
    if (a <= 2.0 * t)
    {
        const float bend = 2.0f - 3.0f * a;
        float v = (3.0f - bend * bend) / 3.0f;
        if (y <= 0.0f)
            v = -v;
        return QMWaveshaperCurve::shapeParabolic(std::clamp(v, -1.0f, 1.0f));
    }
    return QMWaveshaperCurve::shapeParabolic(y);
}

StereoFrame QMOverdrive::processStereo(StereoFrame in)
{
    const StereoFrame driven = inputGain.processStereo(in);
    return outputGain.processStereo({shape(driven.left), shape(driven.right)});
}

float QMOverdrive::processMono(float in)
{
    return outputGain.processMono(shape(inputGain.processMono(in)));
}
