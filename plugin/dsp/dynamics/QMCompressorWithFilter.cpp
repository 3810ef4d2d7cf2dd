#include "dsp/dynamics/QMCompressorWithFilter.h"

#include <cmath>

namespace
{
constexpr float lowPassOpen = 20000.0f;
constexpr float highPassOpen = 20.0f;
} // namespace

QMCompressorWithFilter::QMCompressorWithFilter(double attackSeconds, double releaseSeconds)
    : QMCompressor(attackSeconds, releaseSeconds)
{
    sidechainLowPass.cutoffSmoother.jumpTo(lowPassOpen);
    sidechainHighPass.cutoffSmoother.jumpTo(highPassOpen);
}

void QMCompressorWithFilter::reset()
{
    QMCompressor::reset();
    sidechainLowPass.reset();
    sidechainHighPass.reset();
}

void QMCompressorWithFilter::setDomain(gam::Domain& d)
{
    QMCompressor::setDomain(d);
    sidechainLowPass.setDomain(d);
    sidechainHighPass.setDomain(d);
}

void QMCompressorWithFilter::setSidechainFilter(float frequency, float position)
{
    if (std::fabs(position - 0.5f) < 0.001f)
    {
        sidechainLowPass.enableFader.switchTo(0.0f);
        sidechainHighPass.enableFader.switchTo(0.0f);
    }
    else if (position >= 0.5f)
    {
        sidechainLowPass.enableFader.switchTo(0.0f);
        sidechainLowPass.cutoffSmoother.setTarget(lowPassOpen);
        sidechainHighPass.enableFader.switchTo(1.0f);
        sidechainHighPass.cutoffSmoother.setTarget(frequency);
    }
    else
    {
        sidechainHighPass.enableFader.switchTo(0.0f);
        sidechainHighPass.cutoffSmoother.setTarget(highPassOpen);
        sidechainLowPass.enableFader.switchTo(1.0f);
        sidechainLowPass.cutoffSmoother.setTarget(frequency);
    }
}

float QMCompressorWithFilter::filterDetector(float detector)
{
    return sidechainHighPass.processMono(sidechainLowPass.processMono(detector));
}

StereoFrame QMCompressorWithFilter::processStereo(StereoFrame in, float detector)
{
    const float gi = inputGain.step();
    const float go = outputGain.step();
    return compressStereo({in.left * gi, in.right * gi}, filterDetector(detector * gi), go);
}

float QMCompressorWithFilter::processMono(float in, float detector)
{
    const float gi = inputGain.step();
    const float go = outputGain.step();
    return compressMono(in * gi, filterDetector(detector * gi), go);
}
